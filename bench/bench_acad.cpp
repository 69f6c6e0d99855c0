// Speed of the CAD export: the section page of the section benchmark's
// record (100 projected boreholes with every side column, probings,
// inclinometers, gauges) and the site plan of the site-plan benchmark's large
// record, each exported whole through the export dialog (JA) into a DXF file.
// Timed: the whole run (the page drawn into the document, the screen redraw
// that SEITEA makes, mirroring, writing the file), and beside it the CAD
// drawing alone and the file write alone, and beside the file write the same
// bytes written by a plain fwrite, and saved by fwrite as the writer saves a
// file (a temporary file synced to disk, renamed, its folder synced). For the section page
// also its screen redraw (what a scroll runs) and the export's time as a
// multiple of it. The soil symbols' random numbers start from a fixed seed,
// so the written files are the same from run to run. Not part of the tests:
// run it by hand; --dxf=FOLDER keeps the files there.

#include "acad/clsAGRAFIK.h"
#include "acadexport/frmACAD.h"
#include "common/Arguments.h"
#include "data/Datenbankpruefung.h"
#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "fixtures/SampleBuilder.h"
#include "graphics/clsBILD.h"
#include "logs/clsPROFIL.h"
#include "plan/mdiSEITE1.h"
#include "platform/cad/Cad.h"
#include "platform/db/Connection.h"
#include "platform/db/FileOps.h"
#include "platform/db/Transaction.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PictureBox.h"
#include "program/Programm.h"
#include "sections/clsBERECHNEN.h"
#include "sections/mdiSEITE2.h"

#include <QtCore>
#include <QtGui>
#include <QtWidgets>

#include <fcntl.h>
#include <unistd.h>

// Every standard header the included benchmarks may use, so that none of
// them is first read inside their namespaces.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The records of the section and site-plan benchmarks, built by their own
// code (each in a namespace of its own; their main is not used here).
#include "common/PageServices.h"
#define main bench_section_main
namespace schnittbank {
#include "bench_section.cpp"
}
#undef main
#define main bench_plan_main
namespace planbank {
#include "bench_plan.cpp"
}
#undef main

namespace {

constexpr int kLaeufe = 5;
using planbank::median;
using planbank::ms;
using planbank::Uhr;

// The run state on a sample project's database.
void anmelden(const fixtures::SampleLayout& l, db::Connection& cnn)
{
    cnn.open(l.projectDb);
    data::RunState& rs = data::runState();
    rs.cnnX = &cnn;
    rs.PROJEKTSPFAD = l.projectsDir;
    rs.PROJEKT = l.project;
}

struct Ergebnis {
    double lauf = 0, zeichnen = 0, schreiben = 0, text = 0, fwrite = 0, gesichert = 0, cpuLauf = 0;
    qint64 bytes = 0;
    int entitaeten = 0;
};

// Exports the page through the dialog, kLaeufe times after a warm-up run.
Ergebnis messen(QWidget& seite, Seitenfenster& protokoll, const QString& datei)
{
    ui::setDialogHandler([&datei](const ui::DialogRequest& r) {
        ui::DialogAnswer a;
        a.button = ui::vbOK;
        if (r.kind == ui::DialogKind::File)
            a.text = datei;
        else
            std::fprintf(stderr, "box: %s: %s\n", qPrintable(r.title), qPrintable(r.text));
        return a;
    });
    std::vector<double> lauf, zeichnen, schreiben, text, roh, sicher, cpuLauf;
    Ergebnis e;
    for (int k = 0; k <= kLaeufe; ++k) {
        QFile::remove(datei);
        auto* f = new frmACAD(&seite);
        const double c0 = schnittbank::cpuMs();
        const auto t0 = Uhr::now();
        f->cmdJA_Click();
        const auto t1 = Uhr::now();
        const double c1 = schnittbank::cpuMs();
        delete f;

        // The CAD drawing alone, into a fresh document, and its file.
        cad::Application app;
        cad::Document* doc = app.ActiveDocument();
        const auto t2 = Uhr::now();
        auto flaeche = std::make_unique<clsAGRAFIK>();
        flaeche->EBOGRENZEN(protokoll.BOGR);
        protokoll.cadFlaecheGeben(std::move(flaeche));
        protokoll.BILD(2, 0, 0, doc);
        const auto t3 = Uhr::now();
        const QString zweite = datei + QStringLiteral(".nur_zeichnung.dxf");
        doc->SaveAs(zweite);
        const auto t4 = Uhr::now();
        QFile::remove(zweite);
        // Beside it the text alone, and a plain fwrite of the same bytes.
        const QByteArray bytes = doc->dxf();
        const auto t5 = Uhr::now();
        const QByteArray dritte = QFile::encodeName(datei + QStringLiteral(".fwrite.dxf"));
        if (std::FILE* f = std::fopen(dritte.constData(), "wb")) {
            std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f);
            std::fclose(f);
        }
        const auto t6 = Uhr::now();
        std::remove(dritte.constData());
        // The same bytes saved as the writer saves: synced, renamed, and the
        // folder synced so that the new name lasts.
        const QByteArray vierte = dritte + ".tmp";
        if (std::FILE* f = std::fopen(vierte.constData(), "wb")) {
            std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f);
            std::fflush(f);
            ::fsync(::fileno(f));
            std::fclose(f);
            std::rename(vierte.constData(), dritte.constData());
            const int ordner =
                ::open(QFile::encodeName(QFileInfo(datei).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
            if (ordner >= 0) {
                ::fsync(ordner);
                ::close(ordner);
            }
        }
        const auto t6s = Uhr::now();
        std::remove(dritte.constData());
        e.entitaeten = doc->getModelSpace()->Count();
        if (k == 0)
            continue;
        lauf.push_back(ms(t1 - t0));
        cpuLauf.push_back(c1 - c0);
        zeichnen.push_back(ms(t3 - t2));
        schreiben.push_back(ms(t4 - t3));
        roh.push_back(ms(t6 - t5));
        sicher.push_back(ms(t6s - t6));
        // The text alone: made and handed on, not kept.
        qint64 laenge = 0;
        const auto t7 = Uhr::now();
        doc->writeDxf([&laenge](std::string_view teil) { laenge += qint64(teil.size()); });
        text.push_back(ms(Uhr::now() - t7));
        if (laenge != bytes.size())
            std::fprintf(stderr, "text of %lld bytes, file of %lld\n", laenge, qint64(bytes.size()));
    }
    e.lauf = median(lauf);
    e.cpuLauf = median(cpuLauf);
    e.zeichnen = median(zeichnen);
    e.schreiben = median(schreiben);
    e.text = median(text);
    e.fwrite = median(roh);
    e.gesichert = median(sicher);
    e.bytes = QFileInfo(datei).size();
    return e;
}

void bericht(const char* was, const Ergebnis& e)
{
    std::printf("%s: %d entities, file %.1f KiB; median of %d runs\n", was, e.entitaeten, double(e.bytes) / 1024.0,
                kLaeufe);
    std::printf("  export run (JA to written file): %7.1f ms (target < 1000)\n", e.lauf);
    std::printf("  CAD drawing alone:               %7.1f ms\n", e.zeichnen);
    const double mb = double(e.bytes) / 1e6;
    std::printf("  writing the DXF file alone:      %7.1f ms  %6.0f MB/s (synced to disk)\n", e.schreiben,
                mb / e.schreiben * 1e3);
    std::printf("    of it the text alone:          %7.1f ms  %6.0f MB/s\n", e.text, mb / e.text * 1e3);
    std::printf("  plain fwrite of the same bytes:  %7.1f ms  %6.0f MB/s\n", e.fwrite, mb / e.fwrite * 1e3);
    std::printf("  fwrite, synced and renamed:      %7.1f ms  %6.0f MB/s\n", e.gesichert, mb / e.gesichert * 1e3);
    // The writer syncs its file and renames it: measured against an fwrite
    // saved the same way. The plain fwrite only fills the page cache.
    std::printf("  writer against fwrite saved the same way: %.2f (target: at least 0.3)\n", e.gesichert / e.schreiben);
    std::printf("  writer against plain fwrite: %.2f\n", e.fwrite / e.schreiben);
    std::printf("  text alone against fwrite: %.2f\n", e.fwrite / e.text);
}

// The screen redraw of the page (what a scroll runs), kLaeufe times after a
// warm-up: median wall-clock and processor time in ms.
std::pair<double, double> neuzeichnen(Seitenfenster& seite)
{
    std::vector<double> wand, cpu;
    for (int k = 0; k <= kLaeufe; ++k) {
        const double c0 = schnittbank::cpuMs();
        const auto t0 = Uhr::now();
        seite.leisteGeaendert();
        const auto t1 = Uhr::now();
        const double c1 = schnittbank::cpuMs();
        if (k == 0)
            continue;
        wand.push_back(ms(t1 - t0));
        cpu.push_back(c1 - c0);
    }
    return {median(wand), median(cpu)};
}

} // namespace

int main(int argc, char** argv)
{
    const QString behalten = benchargs::pathOption(argc, argv, "dxf", "FOLDER");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    program::Programm programm;
    // Nothing is opened: the desktop's program is not started.
    sys::setOpenDocumentHook([](const QString&) { return true; });
    QTemporaryDir dir;
    const QString ausgabe = behalten.isEmpty() ? dir.path() : behalten;
    QDir().mkpath(ausgabe);
    data::RunState& rs = data::runState();

    // The same soil symbols in every run (and in every build), so that the
    // written file compares byte for byte.
    clsPROFIL::standardZufallsStart(20240601u);

    // The section page of the section benchmark's record.
    Ergebnis schnitt;
    std::pair<double, double> schirm;
    {
        QTemporaryDir d;
        fixtures::SampleOptions o;
        o.logShowcase = true;
        const fixtures::SampleLayout l = fixtures::buildSample(d.path(), o);
        schnittbank::geschwister(l);
        db::Connection cnn;
        anmelden(l, cnn);
        schnittbank::datensatz(cnn);
        clsBERECHNEN b;
        if (!b.BERECHNUNG())
            std::fprintf(stderr, "evaluation failed\n");
        mdiSEITE2 seite(programm.seitendienste());
        seite.resize(1123, 794);
        seite.Form_Load();
        schirm = neuzeichnen(seite);
        schnitt = messen(seite, seite, QDir(ausgabe).filePath(QStringLiteral("BENCH_Schnitt.dxf")));
        rs.cnnX = nullptr;
    }
    // The site plan of the site-plan benchmark's large record.
    Ergebnis plan;
    {
        QTemporaryDir d;
        const fixtures::SampleLayout l = fixtures::buildSample(d.path());
        db::Connection cnn;
        anmelden(l, cnn);
        planbank::grossDatensatz(cnn);
        mdiSEITE1 seite(programm.seitendienste());
        seite.Form_Load();
        plan = messen(seite, seite, QDir(ausgabe).filePath(QStringLiteral("GROSS_Lageplan.dxf")));
        rs.cnnX = nullptr;
    }
    bericht("section page, 100 boreholes with every side column, 20 probings, 5 inclinometers, 10 gauges", schnitt);
    std::printf("  screen redraw of the same page:  %7.1f ms (processor %.1f ms)\n", schirm.first, schirm.second);
    std::printf("section export / screen redraw: %.2f (target: at most 3; processor time %.2f)\n",
                schnitt.lauf / schirm.first, schnitt.cpuLauf / schirm.second);
    bericht("site plan, 500 boreholes, 200 probings, 50 sections of 20 points, 20 inclinometers, 50 gauges, "
            "100 point marks",
            plan);
    ui::setDialogHandler({});
    return 0;
}
