#pragma once

// The program's parts the main window is made with, answered by the test:
// a part is there only when the test hands it in (a record input or page
// that is not there fails as a missing object; a missing evaluation fails).

#include "platform/vb/Errors.h"
#include "shell/ProgramParts.h"
#include "shell/RecordInput.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class TestParts : public shell::ProgramParts {
public:
    std::function<std::unique_ptr<RecordInput>()> recordInput;
    std::map<shell::Page, std::function<QMdiSubWindow*(frmMAIN&)>> pages;
    std::function<bool(frmMAIN&)> evaluation;
    std::map<shell::Window, std::function<void(frmMAIN&)>> windows;

    void attach(frmMAIN&) override {}

    std::unique_ptr<RecordInput> makeRecordInput() override
    {
        if (!recordInput)
            vb::raise(vb::errObjectNotSet);
        return recordInput();
    }
    QMdiSubWindow* loadPage(frmMAIN& main, shell::Page page) override
    {
        const auto it = pages.find(page);
        if (it == pages.end() || !it->second)
            vb::raise(vb::errObjectNotSet);
        return it->second(main);
    }
    bool evaluate(frmMAIN& main) override { return evaluation && evaluation(main); }
    void showWindow(frmMAIN& main, shell::Window window) override
    {
        const auto it = windows.find(window);
        if (it != windows.end() && it->second)
            it->second(main);
    }
};
