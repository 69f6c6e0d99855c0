/*
 * A small fixed page whose object names, tag and page number follow from the kind it is made with.
 * Printing appends the page's object name to the caller's list; the other requests do nothing or
 * give a fixed answer.
 */
#pragma once

// A page as the shell sees it: a widget with a picture box that answers the
// page protocol, named as the page of its kind; its printing is recorded.

#include "graphics/clsSEITE.h"
#include "platform/ui/PictureBox.h"

#include <QStringList>
#include <QWidget>

class PageUnderTest : public QWidget, public clsSEITE {
public:
    // The list stays the caller's and must outlive the last DRUCKEN; without one, printing leaves
    // no trace.
    explicit PageUnderTest(graphics::Seitentyp typ, QStringList* printed = nullptr) : typ_(typ), printed_(printed)
    {
        const bool section = typ == graphics::Seitentyp::mdiSEITE2;
        // mdiESEITE1 has a name of its own but shares picBILD11, tag 11 and page number 1 with
        // mdiSEITE1.
        setObjectName(typ == graphics::Seitentyp::mdiESEITE1 ? "mdiESEITE1" : section ? "mdiSEITE2" : "mdiSEITE1");
        pic = new ui::PictureBox(this);
        pic->setObjectName(section ? "picBILD21" : "picBILD11");
        pic->setTag(section ? "21" : "11");
        pic->resize(200, 120);
        pic->setScaleMode(6);
        pic->Line(10, 10, 40, 20, ui::Rgb(0xFF), ui::LineKind::FilledBox);
    }
    void BILD(int16_t, float, float, BildZiel) override {}
    void DRUCKEN() override
    {
        if (printed_)
            *printed_ << objectName();
    }
    // The picture is taken over and destroyed on return, though the answer is false.
    bool SEITEA(std::unique_ptr<clsBILD>, BildZiel, bool) override { return false; }
    void bildschirmNachExport() override {}
    void KONTEXT(bool, bool, int32_t, int32_t) override {}
    void WERKZEUG() override {}
    int16_t SEITE() const override { return typ_ == graphics::Seitentyp::mdiSEITE2 ? 2 : 1; }
    graphics::Seitentyp typ() const override { return typ_; }
    bool BOKF() const override { return true; }
    bool BOKFS() const override { return true; }

    ui::PictureBox* pic;

private:
    graphics::Seitentyp typ_;
    QStringList* printed_;
};
