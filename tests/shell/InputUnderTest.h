#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "shell/RecordInput.h"
#include "shell/frmMAIN.h"

#include <QLineEdit>
#include <QString>
#include <QWidget>

// The shell's side of the record input: a window with a label box whose OK
// writes the record's E1 row and one section row, and can be told to fail
// after its first write, as a refused write of the real window does.
class InputUnderTest : public RecordInput {
public:
    explicit InputUnderTest(frmMAIN* main) : main_(main)
    {
        w_ = new QWidget;
        w_->setObjectName(QStringLiteral("mdiEINGABE"));
        txtKEN = new QLineEdit(w_);
        txtKEN->setObjectName(QStringLiteral("txtKEN"));
    }
    QWidget* window() override { return w_; }
    QString label() const override { return txtKEN->text(); }
    void OEFFNEN(int32_t id) override
    {
        opened = id;
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [KEN] FROM [E1] WHERE [ID]=") + QString::number(id), *main_->cnnX());
        txtKEN->setText(rs.isEOF() ? QString() : rs.field(0).toString());
    }
    bool OK(int32_t& id) override
    {
        savedAs = id;
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM [E1] WHERE [ID]=") + QString::number(id), *main_->cnnX());
        rs.AddNew();
        rs.setField(QStringLiteral("ID"), id);
        rs.setField(QStringLiteral("KEN"), label());
        rs.setField(QStringLiteral("AKT"), true);
        rs.Update();
        if (failAfterFirstWrite)
            return false;
        main_->cnnX()->execute(QStringLiteral("INSERT INTO [E3] ([ID],[I1],[I2],[KEN]) VALUES (%1,0,0,'A')").arg(id));
        return true;
    }

    static inline bool failAfterFirstWrite = false;
    static inline int32_t opened = -1;
    static inline int32_t savedAs = -1;
    QLineEdit* txtKEN = nullptr;

private:
    frmMAIN* main_;
    QWidget* w_;
};
