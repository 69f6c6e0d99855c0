#pragma once

#include <QString>

namespace vb {

// The language of the run's own texts: boxes, buttons and the descriptions of
// the layers' errors. The start-up sets it from the user's locale; until then
// texts are German, as for every locale but an English one.
void setEnglish(bool english);
bool english();

// The German or the English text, by the run's language.
inline QString text(const QString& german, const QString& englishText) { return english() ? englishText : german; }

} // namespace vb
