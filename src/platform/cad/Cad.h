#pragma once

#include "platform/vb/Errors.h"
#include "platform/vb/Variant.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVector>
#include <array>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// In place of CAD automation: an in-process drawing (application, documents,
// model space, entities, the layer, line type, text style and UCS tables,
// header variables) answering the calls the CAD export makes. The drawing is
// written as a DXF file (AutoCAD 2000 format) by Document::SaveAs.
//
// Points are world coordinates in drawing millimetres; angles are radians.
// Angles handed to AddArc and Rotate are read in the active UCS: a UCS whose
// z axis points to -z (x right, y down) takes an arc (s, e) as the world arc
// (pi - e, pi - s) and turns by -a.
namespace cad {

// Room for a whole file's text. A large block is asked for in huge pages:
// tens of megabytes touched for the first time cost a page fault every 4 KiB
// otherwise, measured at about twice the page's redraw.
void* allocateText(std::size_t bytes);
void freeText(void* p, std::size_t bytes) noexcept;
template <class T>
struct TextAllocator {
    using value_type = T;
    TextAllocator() = default;
    template <class U>
    TextAllocator(const TextAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(allocateText(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { freeText(p, n * sizeof(T)); }
    friend bool operator==(const TextAllocator&, const TextAllocator&) { return true; }
};
using DxfText = std::basic_string<char, std::char_traits<char>, TextAllocator<char>>;

struct Point {
    double x = 0, y = 0, z = 0;
};

// Failing calls raise vb::RuntimeError with one of these numbers.
enum CadError : int {
    errInvalidInput = -2145386493,    // a value out of range, an open hatch loop
    errKeyNotFound = -2145386476,     // a table entry that is not there
    errDuplicateRecord = -2145386420, // loading a line type that is loaded
    errObjectErased = -2145386406,    // a call on a deleted entity
    errFileWrite = 75,                // the DXF file could not be written
};

// The lineweight codes (hundredths of a millimetre) a drawing takes, and
// the special values ByLayer -1, ByBlock -2, Default -3.
bool isLineweight(int code);
// The lineweight nearest to a width in millimetres (0 for widths <= 0).
int nearestLineweight(double mm);

class Document;
class ModelSpace;

// An orthogonal map of the plane: a rotation about a point or a reflection
// about a line. Entities apply it to their geometry.
struct Ortho {
    double a = 1, b = 0, c = 0, d = 1; // linear part [a b; c d]
    double tx = 0, ty = 0;
    bool reflects = false;
    static Ortho rotation(const Point& base, double angle);
    static Ortho reflection(const Point& p1, const Point& p2);
    Point map(const Point& p) const;
    double mapAngle(double angle) const; // direction angle of the mapped direction
};

class LayerRecord {
public:
    QString Name;
    int Color = 7;
    QString Linetype = QStringLiteral("Continuous");
    int Lineweight = -3;
};

class Entity {
public:
    enum Kind { Line, LWPolyline, Arc, Circle, PointKind, MText, Hatch };
    virtual ~Entity() = default;
    virtual Kind kind() const = 0;
    QString ObjectName() const; // "AcDbLine", "AcDbArc", ...
    unsigned Handle() const { return handle_; }

    const QString& Layer() const { return layer_->Name; }
    void setLayer(const QString& name);  // the layer must exist
    int Color() const { return color_; } // colour index; 256 ByLayer, 0 ByBlock
    void setColor(int aci);
    const QString& Linetype() const { return *linetype_; }
    void setLinetype(const QString& name); // loaded line type, "ByLayer" or "ByBlock"
    int Lineweight() const { return lineweight_; }
    void setLineweight(int code);
    void Update() {}

    // Adds the mirror image about the line through p1 and p2 to model space
    // and returns it; texts stay readable.
    Entity* Mirror(const Point& p1, const Point& p2);
    // Turns the entity about base by angle, read in the active UCS.
    void Rotate(const Point& base, double angle);
    void Delete();
    bool erased() const { return erased_; }

protected:
    explicit Entity(Document* doc);
    Entity(const Entity&) = default;
    // A copy made in model space's storage, not yet in its list.
    virtual Entity* copyInto(ModelSpace& ms) const = 0;
    template <class T>
    static Entity* copyOf(ModelSpace& ms, const T& e);
    virtual void transform(const Ortho& t) = 0;
    void checkAlive() const;
    // Before the entity changes: it must not be deleted, and the document
    // learns of the change.
    void changing();
    Document* doc_;

private:
    friend class Document;
    friend class ModelSpace;
    unsigned handle_ = 0;
    // The layer and the line type's name are the table entries' own (they
    // are never removed), so that an entity holds nothing to release.
    const LayerRecord* layer_ = nullptr;
    int color_ = 256;
    const QString* linetype_;
    int lineweight_ = -1;
    bool erased_ = false;
};

class LineEntity : public Entity {
public:
    Kind kind() const override { return Line; }
    Point StartPoint, EndPoint;
    double Length() const;

protected:
    friend class ModelSpace;
    using Entity::Entity;
    Entity* copyInto(ModelSpace& ms) const override;
    void transform(const Ortho& t) override;
};

class LWPolylineEntity : public Entity {
public:
    Kind kind() const override { return LWPolyline; }
    QVector<double> Coordinates; // x0, y0, x1, y1, ...
    QVector<double> Bulges;      // one per vertex
    bool Closed = false;
    int vertexCount() const { return int(Coordinates.size() / 2); }

protected:
    friend class ModelSpace;
    using Entity::Entity;
    Entity* copyInto(ModelSpace& ms) const override;
    void transform(const Ortho& t) override;
};

class ArcEntity : public Entity {
public:
    Kind kind() const override { return Arc; }
    Point Center;
    double Radius = 0;
    double StartAngle() const { return start_; } // world, 0 .. 2 pi
    double EndAngle() const;                     // world, 0 .. 2 pi
    double TotalAngle() const { return span_; }  // counter-clockwise, (0, 2 pi]
    // Sets the world arc counter-clockwise from start to end; equal angles
    // (modulo a full turn) make the whole circle.
    void setWorldAngles(double start, double end);

protected:
    friend class ModelSpace;
    using Entity::Entity;
    Entity* copyInto(ModelSpace& ms) const override;
    void transform(const Ortho& t) override;

private:
    double start_ = 0, span_ = 0;
};

class CircleEntity : public Entity {
public:
    Kind kind() const override { return Circle; }
    Point Center;
    double Radius = 0;

protected:
    friend class ModelSpace;
    using Entity::Entity;
    Entity* copyInto(ModelSpace& ms) const override;
    void transform(const Ortho& t) override;
};

class PointEntity : public Entity {
public:
    Kind kind() const override { return PointKind; }
    Point Coordinates;

protected:
    friend class ModelSpace;
    using Entity::Entity;
    Entity* copyInto(ModelSpace& ms) const override;
    void transform(const Ortho& t) override;
};

class MTextEntity : public Entity {
public:
    Kind kind() const override { return MText; }
    QString TextString; // plain text; the writer escapes it
    double Width = 0;
    double Height() const { return height_; }
    void setHeight(double h);
    double Rotation = 0; // world direction of the text, radians
    int AttachmentPoint() const { return attachment_; }
    void setAttachmentPoint(int p); // 1 top left .. 9 bottom right
    Point InsertionPoint;
    QString StyleName;

protected:
    friend class ModelSpace;
    using Entity::Entity;
    Entity* copyInto(ModelSpace& ms) const override;
    void transform(const Ortho& t) override;

private:
    double height_ = 2.5;
    int attachment_ = 1;
};

// One edge of a hatch boundary: a straight edge, or an arc counter-clockwise
// from start over span (a full circle has span 2 pi).
struct HatchEdge {
    bool isArc = false;
    Point p1, p2;
    Point centre;
    double radius = 0, start = 0, span = 0;
};

class HatchEntity : public Entity {
public:
    Kind kind() const override { return Hatch; }
    int PatternType = 1;
    QString PatternName;
    bool AssociativityRequested = false;
    bool solid() const { return PatternName.compare(QLatin1String("SOLID"), Qt::CaseInsensitive) == 0; }
    // Takes the boundary geometry of lines, arcs, circles and polylines that
    // form one closed chain (in any order and direction).
    void AppendOuterLoop(const QList<Entity*>& boundary);
    void Evaluate() { evaluated_ = true; }
    const QList<QList<HatchEdge>>& loops() const { return loops_; }

protected:
    friend class ModelSpace;
    using Entity::Entity;
    Entity* copyInto(ModelSpace& ms) const override;
    void transform(const Ortho& t) override;

private:
    QList<QList<HatchEdge>> loops_;
    bool evaluated_ = false;
};

class ModelSpace {
public:
    explicit ModelSpace(Document* doc) : doc_(doc) {}
    ~ModelSpace();
    ModelSpace(const ModelSpace&) = delete;
    ModelSpace& operator=(const ModelSpace&) = delete;
    int Count() const { return int(living().size()); }
    Entity* Item(int index) const; // from 0
    LineEntity* AddLine(const Point& start, const Point& end);
    LWPolylineEntity* AddLightWeightPolyline(const QVector<double>& xy);
    ArcEntity* AddArc(const Point& centre, double radius, double start, double end);
    CircleEntity* AddCircle(const Point& centre, double radius);
    PointEntity* AddPoint(const Point& p);
    MTextEntity* AddMText(const Point& insertion, double width, const QString& text);
    HatchEntity* AddHatch(int patternType, const QString& patternName, bool associativity);
    const std::vector<Entity*>& items() const { return living(); }
    // Every entity turned into its mirror image about the line through p1
    // and p2 where it stands: the drawing Mirror of each entity in order and
    // Delete of the originals leave, new handles and all, without a copy.
    void mirrorAll(const Point& p1, const Point& p2);
    // Deleted entities leave the list now. The readers above do it on their
    // first read after a deletion; a reader on another thread must find it
    // done, as it may not change the list.
    void compact();

private:
    friend class Entity;
    // An entity made in the blocks below; it joins the list through add.
    template <class T, class... Args>
    T* make(Args&&... args);
    template <class T>
    T* add(T* e)
    {
        adopt(e);
        return e;
    }
    void adopt(Entity* e);
    void remove(Entity* e);
    // The entities not deleted, in order. Deleted ones leave the list on the
    // next read (or compact), so that deleting many one after the other
    // stays linear.
    const std::vector<Entity*>& living() const;
    Document* doc_;
    // Entities live in large blocks of storage, so that a page of a hundred
    // thousand entities does not make a heap allocation for each. Every
    // entity made stays a valid object until model space goes (deleted ones
    // too); store_ lists those that hold something to release then.
    static constexpr std::size_t kBlock = 64 * 1024;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t used_ = kBlock;
    std::vector<Entity*> store_;
    mutable std::vector<Entity*> items_;
    mutable bool erasedPending_ = false;
};

// A symbol table: entries by index from 0 or by name (without regard to case).
template <class T>
class Table {
public:
    int Count() const { return int(items_.size()); }
    T* Item(int index) const
    {
        if (index < 0 || index >= Count())
            vb::raise(errInvalidInput, QStringLiteral("Invalid argument index"));
        return items_[size_t(index)].get();
    }
    T* Item(const QString& name) const // nullptr when missing
    {
        for (auto& e : items_)
            if (e->Name.compare(name, Qt::CaseInsensitive) == 0)
                return e.get();
        return nullptr;
    }
    const std::vector<std::unique_ptr<T>>& items() const { return items_; }

protected:
    // The entry of that name, made when it is not there.
    T* addNamed(const QString& name)
    {
        if (name.trimmed().isEmpty())
            vb::raise(errInvalidInput, QStringLiteral("Invalid input"));
        if (T* e = Item(name))
            return e;
        items_.push_back(std::make_unique<T>());
        items_.back()->Name = name;
        return items_.back().get();
    }
    std::vector<std::unique_ptr<T>> items_;
};

class Layers : public Table<LayerRecord> {
public:
    LayerRecord* Add(const QString& name) { return addNamed(name); } // the existing one when there
};

class LinetypeRecord {
public:
    QString Name;
    QString Description;
    QVector<double> pattern; // dash > 0, gap < 0, dot 0 .. 0.5 (drawing units)
    double patternLength() const;
};

class Linetypes : public Table<LinetypeRecord> {
public:
    // Loads a line type from one of the line type files the drawing knows
    // ("acadiso.lin", "acad.lin").
    void Load(const QString& name, const QString& file);

private:
    friend class Document;
};

class TextStyle {
public:
    QString Name;
    double Height = 0; // 0: texts give their own height
    void SetFont(const QString& typeface, bool bold, bool italic, int charset, int pitchAndFamily);
    QString typeface() const { return typeface_; }
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }

private:
    QString typeface_ = QStringLiteral("txt");
    bool bold_ = false, italic_ = false;
};

class TextStyles : public Table<TextStyle> {
public:
    TextStyle* Add(const QString& name) { return addNamed(name); } // the existing one when there
};

class UCS {
public:
    QString Name; // empty: the world coordinate system
    Point Origin;
    Point XVector{1, 0, 0};
    Point YVector{0, 1, 0};
    bool zDown() const { return XVector.x * YVector.y - XVector.y * YVector.x < 0; }
    double xAngle() const;
};

class UserCoordinateSystems : public Table<UCS> {
public:
    // The coordinate system through origin, a point on its x axis and one
    // on its y axis; a UCS of that name is replaced.
    UCS* Add(const Point& origin, const Point& xPoint, const Point& yPoint, const QString& name);
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    ModelSpace* getModelSpace() { return &modelSpace_; }
    // The tables are changed through these: each call counts as a change.
    Layers* getLayers()
    {
        changing();
        return &layers_;
    }
    Linetypes* getLinetypes()
    {
        changing();
        return &linetypes_;
    }
    TextStyles* getTextStyles()
    {
        changing();
        return &textStyles_;
    }
    UserCoordinateSystems* getUserCoordinateSystems()
    {
        changing();
        return &ucss_;
    }
    const Layers& getLayersConst() const { return layers_; }
    const Linetypes& getLinetypesConst() const { return linetypes_; }
    const TextStyles& getTextStylesConst() const { return textStyles_; }
    const UserCoordinateSystems& getUcsConst() const { return ucss_; }

    LayerRecord* ActiveLayer() const { return activeLayer_; }
    void setActiveLayer(LayerRecord* layer);
    TextStyle* ActiveTextStyle() const { return activeStyle_; }
    void setActiveTextStyle(TextStyle* style);
    UCS* ActiveUCS() const { return activeUcs_; }
    void setActiveUCS(UCS* ucs); // nullptr: the world coordinate system

    void SetVariable(const QString& name, const vb::Variant& value);
    vb::Variant GetVariable(const QString& name) const;
    const QMap<QString, vb::Variant>& variables() const { return variables_; }

    // Drawing limits as the caller gives them (x1, y1, x2, y2); kept as the
    // lower left and upper right corner whatever the order.
    void setLimits(const std::array<double, 4>& v);
    std::array<double, 4> Limits() const { return limits_; }

    // World extents of model space: min x, min y, max x, max y (all 0 when empty).
    std::array<double, 4> extents() const;

    // Writes the drawing as a DXF file (AutoCAD 2000). Writes a temporary
    // file beside it and renames it, so that a failure leaves an existing
    // file alone. Raises errFileWrite on failure.
    void SaveAs(const QString& path) const;
    // Starts making the file's text on a thread of its own, for the next
    // SaveAs to write; meanwhile the caller goes on with other work. A change
    // through the document's calls waits for that text and makes the save
    // write the drawing as it then is; a value written straight into an
    // entity's or a table entry's field is not seen, so the drawing must be
    // finished before.
    void prepareDxf();
    QByteArray dxf() const;
    // The same text handed to sink part after part, in the file's order;
    // each part lives until sink returns.
    void writeDxf(const std::function<void(std::string_view)>& sink) const;

    unsigned nextHandle() { return nextHandle_++; }
    // Before the drawing changes: a text being made of it is finished first,
    // and it is made again for the save.
    void changing();

private:
    friend class Entity;
    ModelSpace modelSpace_{this};
    Layers layers_;
    Linetypes linetypes_;
    TextStyles textStyles_;
    UserCoordinateSystems ucss_;
    UCS world_;
    LayerRecord* activeLayer_ = nullptr;
    TextStyle* activeStyle_ = nullptr;
    UCS* activeUcs_ = nullptr;
    QMap<QString, vb::Variant> variables_;
    std::array<double, 4> limits_{0, 0, 420, 297};
    unsigned nextHandle_ = 0x100;
    // The line type an entity was last given by name (Entity::setLinetype).
    const LinetypeRecord* lastLinetype_ = nullptr;
    // Counts the changes, so that a text made ahead is written only for the
    // drawing it was made of.
    unsigned long long revision_ = 0;
    unsigned long long preparedRevision_ = 0;
    mutable std::future<DxfText> prepared_;
};

class Application {
public:
    Application() = default;
    // A new, empty document; it becomes the active one.
    Document* Documents_Add();
    // The active document (a new one when there is none).
    Document* ActiveDocument();
    bool Visible = false;
    int WindowState = 0;
    // Shows the whole drawing when the file is opened.
    void ZoomAll() { zoomed_ = true; }
    void ZoomExtents() { zoomed_ = true; }
    bool zoomed() const { return zoomed_; }
    // Showing the drawing: writes the active document to path and, while
    // the application is visible, opens the file with the desktop's default
    // program; notOpened runs when no program takes it, however late that
    // is known (sys::openDocument). Raises errFileWrite when the file cannot
    // be written (then nothing is opened).
    void Show(const QString& path, std::function<void()> notOpened = {});

private:
    std::vector<std::unique_ptr<Document>> docs_;
    Document* active_ = nullptr;
    bool zoomed_ = false;
};

} // namespace cad
