#pragma once

#include <QString>

// The system clipboard, text only.
namespace sys {

bool clipboardHasText();
QString clipboardText();
void clearClipboard();
void setClipboardText(const QString& text);

} // namespace sys
