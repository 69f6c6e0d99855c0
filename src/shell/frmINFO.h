#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class frmMAIN;

// The about box: the maker, the product, its version and its developers.
class frmINFO : public QDialog {
    Q_OBJECT
public:
    // The about box of that main window, owned by it.
    explicit frmINFO(frmMAIN& main);

    void Form_Load();
    void cmdSCHLIESSEN_Click();

    // The developer names, cut at the first comma from position 50 on.
    static QString shortTrademarks(const QString& text);

    QLabel* lblGEO[8] = {};
    QLabel* lblINFO[8] = {};
    QLabel* imgGEO = nullptr;
    QLabel* imgEMBLEM = nullptr;
    QPushButton* cmdSCHLIESSEN = nullptr;

private:
    const frmMAIN& main_;
};
