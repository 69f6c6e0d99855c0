#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// What the main window needs of the record input window: a child window
// holding one record, which it fills from a record (OEFFNEN) and writes under
// a record ID (OK). The window itself belongs to the record input; the
// program registers how to make one, so that the shell does not depend on it.
class RecordInput {
public:
    virtual ~RecordInput() = default;
    // The loaded window, to be shown as a child window; deleted by the shell
    // when the input ends.
    virtual QWidget* window() = 0;
    // The label box txtKEN.
    virtual QString label() const = 0;
    virtual void OEFFNEN(int32_t AKTID) = 0;
    // True only when every write succeeded.
    virtual bool OK(int32_t& AKTID) = 0;
};

using RecordInputFactory = std::function<std::unique_ptr<RecordInput>()>;
