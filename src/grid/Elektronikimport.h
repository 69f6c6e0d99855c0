#pragma once

#include <QString>
#include <QStringList>

namespace ui {
class FlexGrid;
}

// Import of a measuring device's data file ("Elektronikdatei") into a grid,
// laid out by a preset ("Elektronikvorgaben") of the defaults database.
namespace grid {

// What the import needs of the grid it fills. Rows count the header rows
// too; cells are addressed by grid row and column.
struct ImportZiel {
    virtual int rows() const = 0;
    virtual void addRow() = 0;
    virtual QString cell(int r, int c) const = 0;
    virtual void setCell(int r, int c, const QString& text) = 0;
    // The last column whose import key equals key (case counts), else 0.
    virtual int columnByKey(const QString& key) const = 0;
    virtual int dateColumn() const = 0; // -1 when the grid has none
    virtual int timeColumn() const = 0;
    // Called once the import ends, however it ends.
    virtual void fertig() {}
    virtual ~ImportZiel() = default;
};

// The flex grid itself as the target, with the column keys and the date and
// time columns given by whoever configured it.
class FlexGridZiel : public ImportZiel {
public:
    FlexGridZiel(ui::FlexGrid& grid, QStringList keys, int dateColumn, int timeColumn);
    int rows() const override;
    void addRow() override;
    QString cell(int r, int c) const override;
    void setCell(int r, int c, const QString& text) override;
    int columnByKey(const QString& key) const override;
    int dateColumn() const override { return date_; }
    int timeColumn() const override { return time_; }
    // The grid keeps the rows written, no more.
    void fertig() override;

private:
    ui::FlexGrid& grid_;
    QStringList keys_;
    int date_;
    int time_;
    // Rows in use; the grid grows ahead of them, since a grid that grows by
    // one row at a time spends most of a long import resizing.
    int rows_;
};

// Reads the preset AKVK and the file DATEI and fills the target: looks the
// preset up, reads the file in its layout (cycles of lines, one record per
// line, or all records in one line), asks about damaged cycles and records,
// then cuts prefixes and suffixes, rebuilds dates and times and scales the
// numbers. True when the file was read to its end and post-processed; False
// when the user cancelled, the preset is unknown or a run-time error stopped
// it (without a box). Rows written stay in the grid in every case.
bool importiereElektronikdatei(const QString& AKVK, const QString& DATEI, ImportZiel& ziel);

// A number as a measuring device writes it, read without regard to the
// locale: optional sign, digits with at most one decimal mark ("," or "."),
// optional exponent. Blanks around it are ignored.
bool geraetezahl(const QString& text, double* value);

} // namespace grid
