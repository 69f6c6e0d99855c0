#pragma once

// A window with one input grid and its editor overlay (grid, text editor,
// list editor, header picture), shown on the offscreen platform, and a grid
// engine bound to it in the windows' set-up order.

#include "common/Responder.h"
#include "grid/clsFLX.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Sys.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline vb::Variant L(std::initializer_list<vb::Variant> items) { return vb::Variant(vb::VariantList(items)); }
inline vb::Variant I(int v) { return vb::Variant(int16_t(v)); }

struct Overlay {
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    ui::FlexGrid* msgFLX;
    ui::TextBox* txtFLX;
    ui::ComboBox* cboFLX;
    ui::PictureBox* picFLX;

    explicit Overlay(int index = 0, int cols = 4)
    {
        form->setObjectName(QStringLiteral("frmTEST%1").arg(index));
        msgFLX = new ui::FlexGrid(form.get(), QStringLiteral("msgFLX(%1)").arg(index));
        txtFLX = new ui::TextBox(form.get(), QStringLiteral("txtFLX(%1)").arg(index));
        cboFLX = new ui::ComboBox(form.get(), QStringLiteral("cboFLX(%1)").arg(index));
        picFLX = new ui::PictureBox(form.get());
        picFLX->setObjectName(QStringLiteral("picFLX(%1)").arg(index));
        ui::resizeTwips(form.get(), 9000, 4500);
        ui::placeTwips(msgFLX, 60, 150, 5055, 2400);
        txtFLX->setText(
            QStringLiteral("Nicht löschen, dient zur Funktion der FlexGrid-Eingabe; bei Ausführung unsichtbar"));
        msgFLX->setCols(cols);
        form->show();
    }
};

// An engine bound to an overlay: EFLX, ETXT, ECBO, EPIC (the rest is up to
// each test, in the set-up order).
struct BoundGrid : Overlay {
    clsFLX engine;
    explicit BoundGrid(int index = 0, int cols = 4, bool withList = true) : Overlay(index, cols)
    {
        engine.setEFLX(msgFLX);
        engine.setETXT(txtFLX);
        if (withList)
            engine.setECBO(cboFLX);
        engine.setEPIC(picFLX);
    }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = msgFLX->FixedRows(); r < msgFLX->Rows(); ++r)
            out << msgFLX->TextMatrix(r, c);
        return out;
    }
    // Opens the editor on (row, col) with a typed text and commits it with Enter.
    void type(int row, int col, const QString& text)
    {
        msgFLX->setRow(row);
        msgFLX->setCol(col);
        engine.BEARBEITEN(0);
        txtFLX->setText(text);
        engine.EINFUEGEN(13);
    }
};

// German or English number forms for one test.
struct LocaleScope {
    LocaleScope(const QString& lang, QChar sep) { sys::setLocaleOverride(lang, sep); }
    ~LocaleScope() { sys::clearLocaleOverride(); }
};
