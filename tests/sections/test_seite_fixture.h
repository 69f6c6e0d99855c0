#pragma once

// The section page on the sample project: a page window made on a test's
// own copy of the sample, with the main window's hooks answered by the test.

#include "SectionFixture.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "graphics/clsGRAFIK.h"
#include "platform/ui/Printer.h"
#include "sections/mdiSEITE2.h"

#include <QDir>
#include <QImage>

#include <memory>

class SeiteTest : public SectionTest {
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        data::runState().PROJEKTSPFAD = QFileInfo(projektDir).absolutePath();
        data::runState().PROJEKT = QFileInfo(projektDir).fileName();
        data::runState().SPRACHE = 3;
        data::runState().DEZIMALPUNKT = QStringLiteral(",");
        mdiSEITE2::anschluss() = {};
        mdiSEITE2::anschluss().BEARBEITER = [] { return QStringLiteral("Dipl.-Ing. A. Berger"); };
        data::runState().stbMAIN_PanelClick = [this](int n) { panels.push_back(n); };
        data::runState().mnuBEENDEN_Click = [this] { ++beendet; };
    }
    void TearDown() override
    {
        seite.reset();
        mdiSEITE2::anschluss() = {};
        data::runState().stbMAIN_PanelClick = nullptr;
        data::runState().mnuBEENDEN_Click = nullptr;
        data::runState().DEZIMALPUNKT.clear();
        SectionTest::TearDown();
    }

    // Makes and loads the page (1000 x 700 px, the picture box at its place).
    mdiSEITE2& laden()
    {
        seite = std::make_unique<mdiSEITE2>();
        seite->resize(1000, 700);
        seite->Form_Load();
        return *seite;
    }
    const std::vector<ui::Primitive>& bild() const { return seite->picBILD21->primitives(); }
    // Texts drawn on the picture.
    QStringList texte() const
    {
        QStringList r;
        for (const ui::Primitive& p : bild())
            if (p.kind == ui::Primitive::Kind::Text)
                r << p.text;
        return r;
    }
    void sql(const QString& s) { cnn->execute(s); }

    std::unique_ptr<mdiSEITE2> seite;
    std::vector<int> panels;
    int beendet = 0;
};
