/*
 * Adapts the input window mdiEINGABE to RecordInput: the constructor creates and loads the window
 * at once, and later calls are passed on to it.
 */
#pragma once

#include "input/mdiEINGABE.h"
#include "platform/ui/TextBox.h"
#include "shell/RecordInput.h"

#include <QPointer>

// The record input window as the main window uses it.
class EingabeFenster : public RecordInput {
public:
    explicit EingabeFenster(input::Hauptbefehle& befehle) : w_(new mdiEINGABE(befehle)) { w_->Form_Load(); }
    QWidget* window() override { return w_; }
    QString label() const override { return w_ ? w_->txtKEN->text() : QString(); }
    void OEFFNEN(int32_t AKTID) override
    {
        if (w_)
            w_->OEFFNEN(AKTID);
    }
    bool OK(int32_t& AKTID) override { return w_ && w_->OK(AKTID); }
    mdiEINGABE* eingabe() const { return w_; }

private:
    // Becomes null once the window is deleted, hence the tests before use.
    QPointer<mdiEINGABE> w_;
};
