#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
class frmMAIN;

// The page switcher: how many output pages are open, which is in front, and
// bring another to the front by its number.
class frmANZEIGEN : public QDialog {
    Q_OBJECT
public:
    explicit frmANZEIGEN(frmMAIN* owner);

    void Form_Load();
    void Form_Activate();
    void txtSEITE_Validate();
    void cmdOK_Click();
    void cmdABBRECHEN_Click();

    int pageCount() const { return int(pages_.size()); }

    QLabel* lblSEITEN[2] = {};
    QLabel* lblSEITE = nullptr;
    QLineEdit* txtSEITE = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdABBRECHEN = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    frmMAIN* main_;
    QList<QPointer<QMdiSubWindow>> pages_;
};
