#pragma once

// The program on the sample project with its pages open, and the CAD export
// driven as the user drives it: panel 14 over the active page, a choice in
// the dialog, the file named in the save dialog. Written files are read back
// with the independent reader (dxfLesen: ezdxf, whose audit must find nothing).

#include "shell/ShellFixture.h"

#include "common/DxfLesen.h"

#include "acadexport/frmACAD.h"
#include "pages/Seitendienste.h"
#include "plan/mdiSEITE1.h"
#include "platform/ui/StatusBar.h"
#include "program/Programm.h"
#include "sections/mdiSEITE2.h"
#include "shell/PageList.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>

#include <cmath>
#include <functional>

// The program's page services but for what a test changes: the export's
// progress texts.
class GeaenderteDienste : public pages::Seitendienste {
public:
    explicit GeaenderteDienste(pages::Seitendienste& echt) : echt_(echt) {}

    std::function<void(const QString&)> info = [this](const QString& t) { echt().EXPORTINFO(t); };

    QString BEARBEITER() override { return echt().BEARBEITER(); }
    QWidget* hauptfenster() override { return echt().hauptfenster(); }
    void aktiviert() override { echt().aktiviert(); }
    void stbMAIN_PanelClick(int panel) override { echt().stbMAIN_PanelClick(panel); }
    void mnuBEENDEN_Click() override { echt().mnuBEENDEN_Click(); }
    ui::ProgressBar* pgbBERECHNEN() override { return echt().pgbBERECHNEN(); }
    std::optional<graphics::Werkzeugart> werkzeug() override { return echt().werkzeug(); }
    void MAUSKOORD(int16_t b, graphics::Werkzeugart w, float X, float Y, int16_t sx, int16_t sy) override
    {
        echt().MAUSKOORD(b, w, X, Y, sx, sy);
    }
    void KLICK(int16_t b, float X, float Y, int16_t sx, int16_t sy) override { echt().KLICK(b, X, Y, sx, sy); }
    void EXPORTINFO(const QString& t) override { info(t); }
    void einstellungen(Seitenfenster& s) override { echt().einstellungen(s); }
    void seite2Laden() override { echt().seite2Laden(); }
    void eingabeGrafik(Seitenfenster& s) override { echt().eingabeGrafik(s); }

private:
    pages::Seitendienste& echt() const { return echt_; }
    pages::Seitendienste& echt_;
};

class ExportTest : public ShellTest {
protected:
    enum class Wahl { Ja, Nein, Abbrechen };

    void SetUp() override
    {
        ShellTest::SetUp();
        parts = &programm.verbinden();
        sys::setSleepHook([](int) {});
        build();
    }
    void TearDown() override
    {
        sys::setSleepHook({});
        ShellTest::TearDown();
    }

    // Starts the program and shows the pages of record 1 (site plan and
    // section page, evaluated, with their stored windows); vorher runs on the
    // working copy before the pages are drawn.
    void seitenZeigen(const std::function<void(db::Connection&)>& vorher = {})
    {
        start();
        main->cnnX()->execute("UPDATE [E2] SET [BOS]=1 WHERE [ID]=1");
        if (vorher)
            vorher(*main->cnnX());
        main->mnuAUSWERTEN_Click();
        ASSERT_TRUE(main->menuItem(shell::Menuepunkt::mnuBERECHNEN)->isEnabled());
        main->mnuBERECHNEN_Click();
        ASSERT_NE(seite<mdiSEITE1>("mdiSEITE1"), nullptr);
        ASSERT_NE(seite<mdiSEITE2>("mdiSEITE2"), nullptr);
    }

    QMdiSubWindow* fenster(const QString& name) const
    {
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (shell::windowName(sub) == name)
                return sub;
        return nullptr;
    }
    template <class T>
    T* seite(const QString& name) const
    {
        QMdiSubWindow* sub = fenster(name);
        return sub ? dynamic_cast<T*>(sub->widget()) : nullptr;
    }
    void aktivieren(const QString& name)
    {
        QMdiSubWindow* sub = fenster(name);
        ASSERT_NE(sub, nullptr) << name.toStdString();
        sub->showMaximized();
        main->mdiArea()->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
    }

    // A site plan of the active record made with the services d, loaded,
    // as the active child window in front of the program's own.
    QMdiSubWindow* eigenerLageplan(pages::Seitendienste& d)
    {
        auto* plan = new mdiSEITE1(d);
        QMdiSubWindow* sub = main->mdiArea()->addSubWindow(plan);
        plan->Form_Load();
        sub->showMaximized();
        main->mdiArea()->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        return sub;
    }

    // Panel 14 over the active child window: the loaded dialog.
    frmACAD* dialogOeffnen()
    {
        main->stbMAIN_PanelClick(14);
        frmACAD* f = frmACAD::geladen();
        EXPECT_NE(f, nullptr);
        if (f) {
            EXPECT_TRUE(f->isVisible());
        }
        return f;
    }

    // Exports the active page with the choice; the save dialog is answered
    // with datei (empty: the dialog is not expected). The page that the
    // dialog kept is returned in kept.
    void exportieren(Wahl wahl, const QString& datei, QWidget** kept = nullptr)
    {
        if (!datei.isEmpty())
            Responder::get().file(QStringLiteral("AutoCAD-Export"), datei);
        frmACAD* f = dialogOeffnen();
        ASSERT_NE(f, nullptr);
        if (kept)
            *kept = f->seite();
        QPointer<frmACAD> p(f);
        switch (wahl) {
        case Wahl::Ja: f->cmdJA->click(); break;
        case Wahl::Nein: f->cmdNEIN->click(); break;
        case Wahl::Abbrechen: f->cmdABBRECHEN->click(); break;
        }
        // The dialog unloads whatever the outcome.
        EXPECT_EQ(frmACAD::geladen(), nullptr);
        EXPECT_TRUE(p.isNull() || !p->isVisible());
    }

    QString datei(const QString& name) const { return QDir(L.projectDir).filePath(name); }

    // The program's wiring of this test (it outlives the main window).
    program::Programm programm;

public:
    static QList<QJsonObject> entitaeten(const QJsonObject& o, const QString& typ = {})
    {
        QList<QJsonObject> r;
        for (const QJsonValue& v : o.value("entities").toArray())
            if (typ.isEmpty() || v.toObject().value("type").toString() == typ)
                r << v.toObject();
        return r;
    }

protected:
    // The MTEXT entity whose plain text is text (an empty object when none).
    static QJsonObject mtext(const QJsonObject& o, const QString& text)
    {
        for (const QJsonObject& e : entitaeten(o, "MTEXT"))
            if (e.value("plain").toString() == text)
                return e;
        return {};
    }

public:
    static double y(const QJsonValue& p) { return p.toArray().at(1).toDouble(); }
    // The lowest and highest y of the lines, arcs and circles of a file.
    static std::pair<double, double> yBereich(const QJsonObject& o)
    {
        double lo = 1e300, hi = -1e300;
        for (const QJsonObject& e : entitaeten(o)) {
            const QString t = e.value("type").toString();
            QList<double> ys;
            if (t == "LINE")
                ys = {y(e.value("start")), y(e.value("end"))};
            else if (t == "ARC" || t == "CIRCLE")
                ys = {y(e.value("center")) - e.value("radius").toDouble(),
                      y(e.value("center")) + e.value("radius").toDouble()};
            for (double v : ys)
                lo = std::min(lo, v), hi = std::max(hi, v);
        }
        return {lo, hi};
    }

protected:
    static QByteArray inhalt(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every .dxf file below the project folder.
    QStringList dxfDateien() const
    {
        QStringList out;
        for (const QFileInfo& fi : QDir(L.projectDir).entryInfoList({"*.dxf"}, QDir::Files))
            out << fi.fileName();
        return out;
    }
};
