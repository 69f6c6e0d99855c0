#pragma once

// The polyline tool on the tools' sample-project fixture: opened over a
// page picture as the menu does, with page gestures reported as the pages
// report them.

#include "WerkzeugFixture.h"
#include "graphics/clsGRAFIK.h"
#include "plan/mdiSEITE1.h"
#include "platform/ui/FlexGrid.h"
#include "tools/frmPOLYGON.h"

#include <QPointF>

class PolygonTest : public WerkzeugTest {
protected:
    // Opens the tool over a page of picture bildnummer.
    frmPOLYGON& oeffnen(int bildnummer = 11, int32_t id = 1)
    {
        seiteZeigen(bildnummer, id);
        frmPOLYGON* w = frmPOLYGON::zeigen(werkzeuge, werkzeugdienste);
        EXPECT_NE(w, nullptr);
        return *w;
    }

    // World coordinates of a page point by the picture record's ranges,
    // margins and scales (G0 of record 1), as the tool must convert it.
    QPointF welt(float X, float Y)
    {
        const int ido = seite->picBILD->Tag().toInt();
        const auto g = [&](const char* c) {
            return wert(QStringLiteral("SELECT [%1] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=%2").arg(c).arg(ido))
                .toDouble();
        };
        const double W = seite->picBILD->ScaleWidth(), H = seite->picBILD->ScaleHeight();
        // Stored scales stand; a scale of 0 comes from the extent.
        double MX = g("MX"), MY = g("MY");
        if (MX == 0)
            MX = (g("XMAX") - g("XMIN")) / (W - g("RL") - g("RR"));
        if (MY == 0)
            MY = (g("YMAX") - g("YMIN")) / (H - g("RO") - g("RU"));
        if (g("MYMX") > 0) {
            if (MX > MY)
                MY = g("MYMX") * MX;
            else
                MX = MY / g("MYMX");
        }
        return {g("XMIN") + (X - g("RL")) * MX, g("YMAX") - (Y - g("RO")) * MY};
    }

    // One press-move-release gesture on the page picture.
    void geste(float X, float Y)
    {
        const int16_t ido = int16_t(seite->picBILD->Tag().toInt());
        werkzeuge.MAUSKOORD(ido, tools::Art::POLYGON, X, Y);
        werkzeuge.KLICK(ido, X, Y);
    }

    // The real site plan of record 1 as the active child, shown and drawn,
    // feeding the polyline tool through the hooks the program sets. The
    // window drawn is stored as the page's settings dialog stores it, so
    // that the tool and the page share one picture record.
    std::unique_ptr<mdiSEITE1> lageplan()
    {
        seitendienste.tool = tools::Art::POLYGON;
        seitendienste.mouse = [this](int16_t bild, tools::Art w, float x, float y, int16_t sx, int16_t sy) {
            werkzeuge.MAUSKOORD(bild, w, x, y, sx, sy);
        };
        seitendienste.click = [this](int16_t bild, float x, float y, int16_t sx, int16_t sy) {
            werkzeuge.KLICK(bild, x, y, sx, sy);
        };
        auto plan = std::make_unique<mdiSEITE1>(seitendienste);
        plan->Form_Load();
        plan->resize(1100, 800);
        plan->show();
        plan->activateWindow();
        plan->picBILD11->setFocus();
        QApplication::processEvents();
        plan->BILD11(0);
        const auto& b = dynamic_cast<clsGRAFIK*>(plan->BILDOBJEKT())->bildsatz();
        sql(QStringLiteral("UPDATE [G0] SET [XMAX]=%1, [YMIN]=%2, [YMAX]=%3 WHERE [ID]=1 AND [IDOBJEKT]=11")
                .arg(double(b.XMAX) + 4512000.0, 0, 'f', 3)
                .arg(double(b.YMIN) + 5345000.0, 0, 'f', 3)
                .arg(double(b.YMAX) + 5345000.0, 0, 'f', 3));
        plan->BILD11(0);
        mdiSEITE1* p = plan.get();
        werkzeugdienste.antwort.aktivesKind = [p]() -> QWidget* { return p; };
        werkzeugdienste.antwort.datensatz = [p](QWidget* w) { return w == p ? p->ID : -1; };
        return plan;
    }

    void sql(const QString& s) { cnn->execute(s); }
    int zaehle(const QString& tabelle, const QString& wo)
    {
        return wert(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE %2").arg(tabelle, wo)).toLong();
    }
};
