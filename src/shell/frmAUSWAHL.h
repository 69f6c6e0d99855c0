#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class frmMAIN;
namespace ui {
class ListBox;
}

// The record dialog: the user picks the current record (mode "A"), the record
// to open ("O") or to delete ("L"); the mode comes in the main window's Tag
// and the answer ("OK", "Abbrechen") goes back in it.
class frmAUSWAHL : public QDialog {
    Q_OBJECT
public:
    explicit frmAUSWAHL(frmMAIN* owner);

    void Form_Load();
    void lstKEN_Click();
    void cmdOK_Click();
    void cmdABBRECHEN_Click();

    ui::ListBox* lstKEN = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdABBRECHEN = nullptr;

private:
    frmMAIN* main_;
    QStringList comments_; // per list entry
    bool loading_ = false;
};
