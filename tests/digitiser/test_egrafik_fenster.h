/*
 * Runs the graphics window offscreen against the project that InputTest provides. laden() creates
 * the window and keeps it in w, which is null before that, so the helpers that set fields, click
 * or read tabs need laden() first. scan() and datei() only write to the GRAFIK folder below the
 * project directory and work without a window.
 */
#pragma once

// The input graphics window loaded offscreen on the sample project (record 1
// "GESAMT" active), with helpers for the picture folder and the mouse.

#include "data/RunState.h"
#include "digitiser/mdiEGRAFIK.h"
#include "fixtures/SampleBuilder.h"
#include "graphics/clsGRAFIK.h"
#include "grid/clsFLX.h"
#include "input/InputFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Sys.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

class EgrafikTest : public InputTest {
protected:
    void TearDown() override
    {
        // The window goes while the project is still there; left to the member's destructor it
        // would outlive the base class teardown.
        w.reset();
        InputTest::TearDown();
    }

    void neu(fixtures::SampleOptions options)
    {
        // No window may span the rebuild, so laden() has to be called again afterwards and
        // references from an earlier call dangle.
        w.reset();
        build(options);
    }

    mdiEGRAFIK& laden()
    {
        w = std::make_unique<mdiEGRAFIK>(befehle);
        w->resize(1400, 950);
        w->show();
        w->Form_Load(11);
        return *w;
    }

    QString grafikOrdner() const { return QDir(L.projectDir).filePath(QStringLiteral("GRAFIK")); }

    // A scanned plan: a white sheet with a grid line every 10 mm.
    QString scan(const QString& name = QStringLiteral("plan.png"), const char* format = "PNG") const
    {
        QDir().mkpath(grafikOrdner());
        QImage img(900, 600, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QColor(180, 200, 230));
        // A millimetre is about 56.7 twips, so this gives pixels per millimetre.
        const double pxProMm = 56.7 / ui::TwipsPerPixel;
        for (double mm = 0; mm * pxProMm < 900; mm += 10)
            p.drawLine(QPointF(mm * pxProMm, 0), QPointF(mm * pxProMm, 600));
        for (double mm = 0; mm * pxProMm < 600; mm += 10)
            p.drawLine(QPointF(0, mm * pxProMm), QPointF(900, mm * pxProMm));
        p.setPen(QPen(Qt::darkGreen, 3));
        // QRectF takes width and height, so the frame runs from (20, 10) to (220, 150) mm.
        p.drawRect(QRectF(20 * pxProMm, 10 * pxProMm, 200 * pxProMm, 140 * pxProMm));
        p.end();
        const QString path = QDir(grafikOrdner()).filePath(name);
        // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a result;
        // the path comes back even if saving failed.
        EXPECT_TRUE(img.save(path, format));
        return path;
    }

    void datei(const QString& name, const QByteArray& inhalt) const
    {
        QDir().mkpath(grafikOrdner());
        QFile f(QDir(grafikOrdner()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }

    // DIGIT with a picture of the folder chosen.
    void digitMitBild(const QString& name = QStringLiteral("plan.png"))
    {
        w->optEIN[1]->setValue(true);
        w->cboGRAFIK->setText(name);
    }

    void ausdehnung(const QString& xmin, const QString& xmax, const QString& ymin, const QString& ymax)
    {
        w->txtXMIN->setText(xmin);
        w->txtXMAX->setText(xmax);
        w->txtYMIN->setText(ymin);
        w->txtYMAX->setText(ymax);
    }

    // Both reference points taken by clicks at a and b (picture mm).
    void referenzen(QPointF xmaxYmin, QPointF xminYmax)
    {
        w->optAUSWAHL[0]->setValue(true);
        // Picture y grows downwards, so xmax/ymin is the lower right corner, such as (170, 130)
        // against (20, 10) for the upper left.
        w->picEGRAFIK_MouseUp(1, 0, float(xmaxYmin.x()), float(xmaxYmin.y()));
        w->optAUSWAHL[1]->setValue(true);
        w->picEGRAFIK_MouseUp(1, 0, float(xminYmax.x()), float(xminYmax.y()));
    }

    QList<bool> tabs() const
    {
        QList<bool> t;
        for (int i = 0; i < w->SSTab->Tabs(); ++i)
            t << w->SSTab->TabEnabled(i);
        return t;
    }

    std::unique_ptr<mdiEGRAFIK> w;
};
