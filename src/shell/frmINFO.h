#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: the maker, the product, its version and its developers.
class frmINFO : public QDialog {
    Q_OBJECT
public:
    explicit frmINFO(QWidget* owner = nullptr);

    void Form_Load();
    void cmdSCHLIESSEN_Click();

    // The developer names, cut at the first comma from position 50 on.
    static QString shortTrademarks(const QString& text);

    QLabel* lblGEO[8] = {};
    QLabel* lblINFO[8] = {};
    QLabel* imgGEO = nullptr;
    QLabel* imgEMBLEM = nullptr;
    QPushButton* cmdSCHLIESSEN = nullptr;
};
