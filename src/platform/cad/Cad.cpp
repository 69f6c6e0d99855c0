/*
 * Builds and edits an in-memory drawing: tables and entities are created here, checked, moved by
 * orthogonal maps and measured. The Add calls and Mirror share one path: make places an object in
 * block storage, its fields are set or its geometry mapped, and adopt then gives it a handle and a
 * place in the list. Entities point back to their document, whose changing() has to run before
 * anything a prepared text may be reading is altered. Deletion marks an entity and leaves its
 * removal from the list to the next read. Refused input ends in fail, which raises and does not
 * return.
 */
#include "platform/cad/Cad.h"
#include "platform/vb/Language.h"

#include "platform/sys/Sys.h"
#include "platform/vb/Errors.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>
#include <utility>

namespace cad {

namespace {

constexpr double kTwoPi = 2 * M_PI;
// Ascending order matters to nearestLineweight, which keeps the first of two equally near codes.
constexpr int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                            53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

[[noreturn]] void fail(int number, const QString& what) { vb::raise(number, what); }

// Brings an angle into [0, 2 pi): -pi/2 becomes 3 pi/2.
double norm2Pi(double a)
{
    // fmod keeps the sign of its argument, so a negative angle leaves a remainder below zero that
    // needs one more turn.
    double r = std::fmod(a, kTwoPi);
    if (r < 0)
        r += kTwoPi;
    // Rounding can leave a whole turn a hair short of 2 pi; it snaps to 0, so that one direction
    // does not show up as two far apart numbers.
    if (r >= kTwoPi - 1e-12)
        r = 0;
    return r;
}

// Counter-clockwise span from start to end; a whole turn when they coincide.
double spanOf(double start, double end)
{
    double s = norm2Pi(end - start);
    // The difference alone cannot tell no turn from a whole one, as both normalise to 0. The whole
    // turn is taken, which keeps spans in (0, 2 pi].
    return s < 1e-12 ? kTwoPi : s;
}

// The tolerance is absolute and applies to x and y separately; z is ignored.
bool samePoint(const Point& a, const Point& b) { return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6; }

Point arcPoint(const Point& c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a), 0}; }

// Arc angles (start, end) handed in while `ucs` is active, as world angles.
std::pair<double, double> worldArc(const UCS* ucs, double s, double e)
{
    // The downward z axis reverses the sense of turning, so the image of the end becomes the
    // counter-clockwise start: (0, pi/2) gives (pi/2, pi).
    if (ucs && ucs->zDown())
        return {M_PI - e, M_PI - s};
    // With z up the arc only turns with the x axis, and start and end keep their roles.
    double x = ucs ? ucs->xAngle() : 0;
    return {x + s, x + e};
}

} // namespace

bool isLineweight(int code)
{
    if (code >= -3 && code <= -1)
        return true;
    return std::find(std::begin(kWeights), std::end(kWeights), code) != std::end(kWeights);
}

int nearestLineweight(double mm)
{
    // Written as a negation so that NaN is refused along with zero and negative widths.
    if (!(mm > 0))
        return 0;
    double h = mm * 100;
    int best = 0;
    // A width of 0.27 mm gives 27, which is 2 from 25 and 3 from 30, so 25 wins. A finite width
    // beyond the last entry ends at 211.
    for (int w : kWeights)
        if (std::abs(w - h) < std::abs(best - h))
            best = w;
    return best;
}

// --- Ortho -----------------------------------------------------------------

Ortho Ortho::rotation(const Point& base, double angle)
{
    Ortho t;
    t.a = std::cos(angle);
    t.b = -std::sin(angle);
    t.c = std::sin(angle);
    t.d = std::cos(angle);
    // The shift is what base lacks after the linear part, so base maps to itself. A quarter turn
    // about (1, 0) has the shift (1, -1) and takes (2, 0) to (1, 1).
    t.tx = base.x - (t.a * base.x + t.b * base.y);
    t.ty = base.y - (t.c * base.x + t.d * base.y);
    return t;
}

// The two points must differ, since the line's direction comes from them; the mirroring callers
// run mirrorLineCheck first.
Ortho Ortho::reflection(const Point& p1, const Point& p2)
{
    double phi = std::atan2(p2.y - p1.y, p2.x - p1.x);
    Ortho t;
    // Reflection about a line at angle phi sends direction v to 2 phi - v, hence the doubled
    // angle. For the vertical line x = 5 this gives a = -1, d = 1 and tx = 10, so x becomes 10 -
    // x.
    t.a = std::cos(2 * phi);
    t.b = std::sin(2 * phi);
    t.c = std::sin(2 * phi);
    t.d = -std::cos(2 * phi);
    t.tx = p1.x - (t.a * p1.x + t.b * p1.y);
    t.ty = p1.y - (t.c * p1.x + t.d * p1.y);
    // Tells the transforms that the sense of turning flips, so that they swap arc ends and negate
    // bulges.
    t.reflects = true;
    return t;
}

// The map acts in the plane; z passes through unchanged.
Point Ortho::map(const Point& p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, p.z}; }

double Ortho::mapAngle(double angle) const
{
    // A direction has no position, so only the linear part is applied to its unit vector and the
    // shift is left out.
    double x = std::cos(angle), y = std::sin(angle);
    return norm2Pi(std::atan2(c * x + d * y, a * x + b * y));
}

// --- Entity ----------------------------------------------------------------

namespace {
// Entities keep a pointer to their line type's name, so this string has to outlive them all; a
// function static gives one lasting address.
const QString& byLayer()
{
    static const QString n = QStringLiteral("ByLayer");
    return n;
}
const QString& byBlock()
{
    static const QString n = QStringLiteral("ByBlock");
    return n;
}
} // namespace

// The document must not be null. A new entity takes the active layer; without one it falls back to
// layer "0", which Add returns if it is already there.
Entity::Entity(Document* doc) : doc_(doc), linetype_(&byLayer())
{
    layer_ = doc->ActiveLayer() ? doc->ActiveLayer() : doc->getLayers()->Add(QStringLiteral("0"));
}

QString Entity::ObjectName() const
{
    switch (kind()) {
    case Line: return QStringLiteral("AcDbLine");
    case LWPolyline: return QStringLiteral("AcDbPolyline");
    case Arc: return QStringLiteral("AcDbArc");
    case Circle: return QStringLiteral("AcDbCircle");
    case PointKind: return QStringLiteral("AcDbPoint");
    case MText: return QStringLiteral("AcDbMText");
    case Hatch: return QStringLiteral("AcDbHatch");
    }
    return {};
}

// A deleted entity keeps its storage until model space goes, so its flag can still be read here
// through an old pointer.
void Entity::checkAlive() const
{
    if (erased_)
        fail(errObjectErased,
             vb::text(QStringLiteral("Das Objekt wurde gelöscht"), QStringLiteral("Object was erased")));
}

void Entity::changing()
{
    // Checked first, so a call on a deleted entity raises without being counted as a change to the
    // document.
    checkAlive();
    doc_->changing();
}

// Stores the table's record and not its name, so a record renamed later shows its new name through
// Layer(). As in the other setters, the change is announced before the value is checked, so a
// refused value counts as a change too.
void Entity::setLayer(const QString& name)
{
    changing();
    LayerRecord* l = doc_->getLayers()->Item(name);
    if (!l)
        fail(errKeyNotFound, vb::text(QStringLiteral("Schlüssel nicht gefunden"), QStringLiteral("Key not found")));
    layer_ = l;
}

void Entity::setColor(int aci)
{
    changing();
    // Both ends are valid: 0 is ByBlock and 256 is ByLayer.
    if (aci < 0 || aci > 256)
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    color_ = aci;
}

void Entity::setLinetype(const QString& name)
{
    changing();
    // A drawing names the line type of the entity before most of the time:
    // that one is known by its very name (names are unique without regard
    // to case, and it is neither ByLayer nor ByBlock).
    if (const LinetypeRecord* last = doc_->lastLinetype_; last && last->Name == name)
        linetype_ = &last->Name;
    else if (name.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0)
        linetype_ = &byLayer();
    else if (name.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0)
        linetype_ = &byBlock();
    else if (LinetypeRecord* lt = doc_->getLinetypes()->Item(name)) {
        // The table holds its records through unique_ptr, so this address stays good when later
        // line types make the table grow.
        linetype_ = &lt->Name;
        // Remembered so that the next entity with the same spelling skips the linear,
        // case-insensitive search through the table. A different spelling still finds the record
        // by the longer way.
        doc_->lastLinetype_ = lt;
    } else
        fail(errKeyNotFound, vb::text(QStringLiteral("Schlüssel nicht gefunden"), QStringLiteral("Key not found")));
}

void Entity::setLineweight(int code)
{
    changing();
    if (!isLineweight(code))
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    lineweight_ = code;
}

namespace {
// Two coinciding points give no direction to reflect about.
void mirrorLineCheck(const Point& p1, const Point& p2)
{
    if (samePoint(p1, p2))
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
}
} // namespace

// The original is only read, so checkAlive is enough here; adopt announces the change. The line is
// checked before copying, so a refused call makes no entity.
Entity* Entity::Mirror(const Point& p1, const Point& p2)
{
    checkAlive();
    mirrorLineCheck(p1, p2);
    ModelSpace* ms = doc_->getModelSpace();
    Entity* copy = copyInto(*ms);
    // The copy is mapped while still outside the list, and adopt then replaces the handle it took
    // over from the original.
    copy->transform(Ortho::reflection(p1, p2));
    ms->adopt(copy);
    return copy;
}

void Entity::Rotate(const Point& base, double angle)
{
    changing();
    UCS* ucs = doc_->ActiveUCS();
    // A positive angle in a UCS with z down is a clockwise turn in world terms, hence the sign.
    transform(Ortho::rotation(base, ucs && ucs->zDown() ? -angle : angle));
}

void Entity::Delete()
{
    checkAlive();
    // remove announces the change, so a text being made is finished before the flag below alters
    // what it reads. The object itself stays in storage, and a second Delete raises
    // errObjectErased.
    doc_->getModelSpace()->remove(this);
    erased_ = true;
}

// --- entity kinds ------------------------------------------------------------

template <class T>
Entity* Entity::copyOf(ModelSpace& ms, const T& e)
{
    return ms.make<T>(e);
}

// Each override hands over itself under its concrete type, from which make takes the size and the
// copy constructor to use.
Entity* LineEntity::copyInto(ModelSpace& ms) const { return copyOf(ms, *this); }
Entity* LWPolylineEntity::copyInto(ModelSpace& ms) const { return copyOf(ms, *this); }
Entity* ArcEntity::copyInto(ModelSpace& ms) const { return copyOf(ms, *this); }
Entity* CircleEntity::copyInto(ModelSpace& ms) const { return copyOf(ms, *this); }
Entity* PointEntity::copyInto(ModelSpace& ms) const { return copyOf(ms, *this); }
Entity* MTextEntity::copyInto(ModelSpace& ms) const { return copyOf(ms, *this); }
Entity* HatchEntity::copyInto(ModelSpace& ms) const { return copyOf(ms, *this); }

// Length in the plane; a difference in z does not count.
double LineEntity::Length() const { return std::hypot(EndPoint.x - StartPoint.x, EndPoint.y - StartPoint.y); }

void LineEntity::transform(const Ortho& t)
{
    StartPoint = t.map(StartPoint);
    EndPoint = t.map(EndPoint);
}

void LWPolylineEntity::transform(const Ortho& t)
{
    // The bound looks at the y of each pair, so a lone trailing number is left untouched and not
    // read past.
    for (int i = 0; i + 1 < Coordinates.size(); i += 2) {
        Point p = t.map({Coordinates[i], Coordinates[i + 1], 0});
        Coordinates[i] = p.x;
        Coordinates[i + 1] = p.y;
    }
    // The sign of a bulge says to which side the segment curves, and a reflection swaps the sides.
    if (t.reflects)
        for (double& b : Bulges)
            b = -b;
}

// A whole circle ends where it starts, so start and end alone cannot tell it from an empty arc;
// TotalAngle can.
double ArcEntity::EndAngle() const { return norm2Pi(start_ + span_); }

void ArcEntity::setWorldAngles(double start, double end)
{
    start_ = norm2Pi(start);
    // Taken from both angles before they lose their order: from 3 pi/2 to pi/2 the difference -pi
    // normalises to a span of pi.
    span_ = spanOf(start, end);
}

void ArcEntity::transform(const Ortho& t)
{
    Center = t.map(Center);
    double s = t.mapAngle(start_), e = t.mapAngle(start_ + span_);
    double span = span_;
    // A reflected arc runs the other way, so its counter-clockwise start is the image of the old
    // end. Mirrored about a vertical line, the arc from 0 to pi/2 starts at pi/2 and ends at pi.
    // The span is carried over, as recomputing it from the two mapped angles would add rounding.
    start_ = t.reflects ? e : s;
    span_ = span;
}

// The maps keep distances, so the radius stands.
void CircleEntity::transform(const Ortho& t) { Center = t.map(Center); }

void PointEntity::transform(const Ortho& t) { Coordinates = t.map(Coordinates); }

void MTextEntity::setHeight(double h)
{
    changing();
    if (!(h > 0))
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    height_ = h;
}

void MTextEntity::setAttachmentPoint(int p)
{
    changing();
    if (p < 1 || p > 9)
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    attachment_ = p;
}

void MTextEntity::transform(const Ortho& t)
{
    // A reflected text keeps reading forwards: only its point and its
    // direction line are reflected.
    InsertionPoint = t.map(InsertionPoint);
    // Height, width and attachment code stay as they are. A text at pi/4 mirrored about a
    // horizontal line then runs at 7 pi/4.
    Rotation = t.mapAngle(Rotation);
}

// Copies the geometry, so later changes to the boundary entities do not reach the hatch. The edges
// are gathered and chained in local lists and stored at the very end, so a refused boundary leaves
// the existing loops as they were.
void HatchEntity::AppendOuterLoop(const QList<Entity*>& boundary)
{
    changing();
    std::vector<HatchEdge> edges;
    edges.reserve(size_t(boundary.size()));
    for (Entity* e : boundary) {
        if (!e || e->erased())
            fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
        HatchEdge h;
        switch (e->kind()) {
        case Line: {
            auto* l = static_cast<LineEntity*>(e);
            h.p1 = l->StartPoint;
            h.p2 = l->EndPoint;
            edges.push_back(h);
            break;
        }
        case Arc: {
            auto* a = static_cast<ArcEntity*>(e);
            h.isArc = true;
            h.centre = a->Center;
            h.radius = a->Radius;
            h.start = a->StartAngle();
            h.span = a->TotalAngle();
            // Arc edges carry their end points too, so that chaining can compare them like
            // straight ones.
            h.p1 = arcPoint(h.centre, h.radius, h.start);
            h.p2 = arcPoint(h.centre, h.radius, h.start + h.span);
            edges.push_back(h);
            break;
        }
        case Circle: {
            auto* c = static_cast<CircleEntity*>(e);
            h.isArc = true;
            h.centre = c->Center;
            h.radius = c->Radius;
            h.start = 0;
            h.span = kTwoPi;
            // Start and end coincide, so a circle forms a closed chain by itself.
            h.p1 = h.p2 = arcPoint(h.centre, h.radius, 0);
            edges.push_back(h);
            break;
        }
        case LWPolyline: {
            auto* p = static_cast<LWPolylineEntity*>(e);
            int n = p->vertexCount();
            // A closed polyline has one more segment, from the last vertex back to the first: four
            // vertices give four segments, or three when open. With no vertices the loop does not
            // run, so the modulo below never divides by zero.
            int segs = p->Closed ? n : n - 1;
            for (int i = 0; i < segs; ++i) {
                HatchEdge s;
                int j = (i + 1) % n;
                s.p1 = {p->Coordinates[2 * i], p->Coordinates[2 * i + 1], 0};
                s.p2 = {p->Coordinates[2 * j], p->Coordinates[2 * j + 1], 0};
                // Bulges is a public list and may be shorter than the vertices; a missing entry
                // means a straight segment.
                double bulge = i < p->Bulges.size() ? p->Bulges[i] : 0;
                if (std::abs(bulge) > 1e-12) {
                    // Arc through the segment; the bulge is tan(angle / 4).
                    double ang = 4 * std::atan(bulge);
                    double chord = std::hypot(s.p2.x - s.p1.x, s.p2.y - s.p1.y);
                    // Half the chord is r times the sine of half the angle. From (0, 0) to (2, 0)
                    // with bulge tan(pi/8) the angle is pi/2 and r is about 1.414.
                    double r = chord / (2 * std::sin(std::abs(ang) / 2));
                    double mx = (s.p1.x + s.p2.x) / 2, my = (s.p1.y + s.p2.y) / 2;
                    // Signed distance from the chord's middle to the centre, along the normal to
                    // the left of the direction of travel. In the example it is 1, which puts the
                    // centre at (1, 1). Beyond a half circle the cosine turns negative and the
                    // centre changes sides.
                    double dist = r * std::cos(ang / 2) * (bulge > 0 ? 1 : -1);
                    double ux = -(s.p2.y - s.p1.y) / chord, uy = (s.p2.x - s.p1.x) / chord;
                    s.isArc = true;
                    s.centre = {mx + ux * dist, my + uy * dist, 0};
                    s.radius = r;
                    double a1 = std::atan2(s.p1.y - s.centre.y, s.p1.x - s.centre.x);
                    double a2 = std::atan2(s.p2.y - s.centre.y, s.p2.x - s.centre.x);
                    // A negative bulge runs clockwise from p1 to p2, so its counter-clockwise form
                    // begins at p2. The end points are then recomputed to match start and span.
                    s.start = norm2Pi(bulge > 0 ? a1 : a2);
                    s.span = std::abs(ang);
                    s.p1 = arcPoint(s.centre, r, s.start);
                    s.p2 = arcPoint(s.centre, r, s.start + s.span);
                }
                edges.push_back(s);
            }
            break;
        }
        default: fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
        }
    }
    // Reached with an empty list, or with polylines too short to have a segment.
    if (edges.empty())
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));

    // Chain the edges end to start; an edge may be taken in either direction
    // (an arc keeps its counter-clockwise form, only the chain order counts).
    QList<HatchEdge> chain;
    chain.reserve(qsizetype(edges.size()));
    chain << edges.front();
    edges.erase(edges.begin());
    // The free end of an edge in the chain: p2, or p1 for an arc that is walked backwards.
    auto endOf = [](const HatchEdge& e, bool reversed) { return reversed ? e.p1 : e.p2; };
    bool lastReversed = false;
    while (!edges.empty()) {
        Point tail = endOf(chain.last(), lastReversed);
        size_t found = edges.size();
        bool reversed = false;
        // Takes the first remaining edge that touches the tail. From (0,0)-(1,0) the edge
        // (1,1)-(1,0) matches by its p2 and is turned round; (1,1)-(0,0) then follows and ends at
        // the beginning.
        for (size_t i = 0; i < edges.size() && found == edges.size(); ++i) {
            if (samePoint(edges[i].p1, tail))
                found = i;
            else if (samePoint(edges[i].p2, tail))
                found = i, reversed = true;
        }
        // Edges are left but none touches the tail, so the boundary has a gap or falls into
        // separate pieces.
        if (found == edges.size())
            fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
        HatchEdge e = edges[found];
        edges.erase(edges.begin() + std::ptrdiff_t(found));
        // A straight edge can simply be turned round. An arc has to keep p1 at its start angle, so
        // its direction is only remembered in lastReversed for the next search.
        if (reversed && !e.isArc)
            std::swap(e.p1, e.p2), reversed = false;
        chain << e;
        lastReversed = reversed;
    }
    // The first edge is never reversed, so the chain must come back to its p1. A lone whole circle
    // passes by its span, even when rounding sets its computed end points apart.
    if (!samePoint(endOf(chain.last(), lastReversed), chain.first().p1) &&
        !(chain.size() == 1 && chain.first().isArc && chain.first().span >= kTwoPi - 1e-9))
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    loops_ << chain;
}

void HatchEntity::transform(const Ortho& t)
{
    for (auto& loop : loops_)
        for (HatchEdge& e : loop) {
            e.p1 = t.map(e.p1);
            e.p2 = t.map(e.p2);
            if (e.isArc) {
                e.centre = t.map(e.centre);
                double s = t.mapAngle(e.start), en = t.mapAngle(e.start + e.span);
                // As in ArcEntity::transform, a reflected arc starts at the image of its old end;
                // radius and span are unchanged.
                e.start = t.reflects ? en : s;
            }
        }
}

// --- model space -------------------------------------------------------------

Entity* ModelSpace::Item(int index) const
{
    if (index < 0 || index >= Count())
        fail(errInvalidInput,
             vb::text(QStringLiteral("Ungültiger Argumentindex"), QStringLiteral("Invalid argument index")));
    return living()[size_t(index)];
}

// Const for its callers, yet it may rewrite the mutable list. The order of the remaining entities
// is kept, so indexes close up: with entity 1 of four deleted, Item(1) gives the former entity 2.
const std::vector<Entity*>& ModelSpace::living() const
{
    if (erasedPending_) {
        items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Entity* e) { return e->erased(); }),
                     items_.end());
        erasedPending_ = false;
    }
    return items_;
}

void ModelSpace::compact() { living(); }

ModelSpace::~ModelSpace()
{
    // Placement new needs an explicit destructor call. The blocks are members and are freed after
    // this body, so the objects still have their storage here.
    for (Entity* e : store_)
        e->~Entity();
}

namespace {
// Lines, arcs, circles and points hold plain values only (their layer and
// line type are the tables' own), so model space need not visit them to
// destroy them when it goes.
template <class T>
constexpr bool holdsValuesOnly = std::is_same_v<T, LineEntity> || std::is_same_v<T, ArcEntity> ||
                                 std::is_same_v<T, CircleEntity> || std::is_same_v<T, PointEntity>;
} // namespace

// Places an entity in the current block and returns it without a handle or a place in the list;
// adopt supplies both. Model space keeps ownership, so callers must not delete the pointer.
template <class T, class... Args>
T* ModelSpace::make(Args&&... args)
{
    // An entity has to fit into one block, and a plain byte array guarantees no more than the
    // default alignment of new.
    static_assert(sizeof(T) <= kBlock && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    // Rounds the offset up to the type's alignment: 100 with alignment 8 becomes 104.
    std::size_t at = (used_ + alignof(T) - 1) / alignof(T) * alignof(T);
    // used_ starts at kBlock, so the very first entity also comes through here and gets a block.
    // What is left of the previous block stays empty.
    if (at + sizeof(T) > kBlock) {
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlock));
        at = 0;
    }
    void* room = blocks_.back().get() + at;
    T* e = nullptr;
    if constexpr (holdsValuesOnly<T>) {
        e = new (room) T(std::forward<Args>(args)...);
    } else {
        // Listed first, so that every such entity made is destroyed with model space.
        store_.push_back(nullptr);
        try {
            e = new (room) T(std::forward<Args>(args)...);
        } catch (...) {
            // Without this the destructor would meet a null entry for an entity that was never
            // built.
            store_.pop_back();
            throw;
        }
        store_.back() = e;
    }
    // Advanced only after construction, so a constructor that throws leaves the offset as it was.
    used_ = at + sizeof(T);
    return e;
}

void ModelSpace::mirrorAll(const Point& p1, const Point& p2)
{
    // Checked ahead of changing(), so a refused line does not count as a change.
    mirrorLineCheck(p1, p2);
    doc_->changing();
    const Ortho t = Ortho::reflection(p1, p2);
    // The copies would take the next handles in the list's order and stand
    // in it in the originals' order once these are gone.
    for (Entity* e : living()) {
        // Transforming in place keeps list positions and entity pointers, but handles held from
        // before no longer match: 0x100 and 0x101 may become 0x102 and 0x103.
        e->transform(t);
        e->handle_ = doc_->nextHandle();
    }
}

void ModelSpace::adopt(Entity* e)
{
    doc_->changing();
    // Replaces the 0 of a new entity or the original's handle in a copy, so that each listed
    // entity has its own.
    e->handle_ = doc_->nextHandle();
    e->erased_ = false;
    items_.push_back(e);
}

void ModelSpace::remove(Entity*)
{
    // The caller marks the entity deleted; the list drops it on its next read.
    doc_->changing();
    erasedPending_ = true;
}

// Like the other Add calls, fills the fields before add, so that the entity is complete when it
// joins the list.
LineEntity* ModelSpace::AddLine(const Point& start, const Point& end)
{
    LineEntity* e = make<LineEntity>(doc_);
    e->StartPoint = start;
    e->EndPoint = end;
    return add(e);
}

LWPolylineEntity* ModelSpace::AddLightWeightPolyline(const QVector<double>& xy)
{
    if (xy.size() < 4 || xy.size() % 2)
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    LWPolylineEntity* e = make<LWPolylineEntity>(doc_);
    e->Coordinates = xy;
    // One bulge per vertex, all straight: six numbers give three vertices and three zeros. The
    // polyline starts open.
    e->Bulges = QVector<double>(xy.size() / 2, 0.0);
    return add(e);
}

ArcEntity* ModelSpace::AddArc(const Point& centre, double radius, double start, double end)
{
    if (!(radius > 0))
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    ArcEntity* e = make<ArcEntity>(doc_);
    e->Center = centre;
    e->Radius = radius;
    auto [s, en] = worldArc(doc_->ActiveUCS(), start, end);
    // The span is that of the angles as handed in: (pi, 3 pi) is a whole circle.
    e->setWorldAngles(s, en);
    return add(e);
}

CircleEntity* ModelSpace::AddCircle(const Point& centre, double radius)
{
    if (!(radius > 0))
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    CircleEntity* e = make<CircleEntity>(doc_);
    e->Center = centre;
    e->Radius = radius;
    return add(e);
}

PointEntity* ModelSpace::AddPoint(const Point& p)
{
    PointEntity* e = make<PointEntity>(doc_);
    e->Coordinates = p;
    return add(e);
}

MTextEntity* ModelSpace::AddMText(const Point& insertion, double width, const QString& text)
{
    MTextEntity* e = make<MTextEntity>(doc_);
    e->InsertionPoint = insertion;
    e->Width = width;
    e->TextString = text;
    if (TextStyle* s = doc_->ActiveTextStyle()) {
        e->StyleName = s->Name;
        // A style height of 0 leaves the entity's default height in place.
        if (s->Height > 0)
            e->setHeight(s->Height);
    }
    UCS* ucs = doc_->ActiveUCS();
    // The text runs along the active x axis, given as a world angle; the insertion point is taken
    // as world coordinates already.
    e->Rotation = ucs ? norm2Pi(ucs->xAngle()) : 0;
    return add(e);
}

HatchEntity* ModelSpace::AddHatch(int patternType, const QString& patternName, bool associativity)
{
    // Only solid fills are drawn; the pattern hatches have no definitions here.
    if (patternType < 0 || patternType > 2 || patternName.compare(QLatin1String("SOLID"), Qt::CaseInsensitive) != 0)
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    // The new hatch has no boundary until AppendOuterLoop gives it one.
    HatchEntity* e = make<HatchEntity>(doc_);
    e->PatternType = patternType;
    e->PatternName = patternName.toUpper();
    e->AssociativityRequested = associativity;
    return add(e);
}

// --- tables ------------------------------------------------------------------

double LinetypeRecord::patternLength() const
{
    double s = 0;
    for (double v : pattern)
        s += std::abs(v);
    return s;
}

void Linetypes::Load(const QString& name, const QString& file)
{
    struct Def {
        const char* name;
        const char* description;
        std::initializer_list<double> pattern;
    };
    // ISO 128 line types for pen width 1.00 mm (dash 12, long dash 24, gap 3, dot 0.5).
    static const Def defs[] = {
        {"ACAD_ISO02W100", "ISO dash __ __ __ __ __ __ __ __ __ __ __ __ __", {12, -3}},
        {"ACAD_ISO03W100", "ISO dash space __    __    __    __    __    __", {12, -18}},
        {"ACAD_ISO04W100", "ISO long-dash dot ____ . ____ . ____ . ____ . _", {24, -3, 0.5, -3}},
        {"ACAD_ISO05W100", "ISO long-dash double-dot ____ .. ____ .. ____ . ", {24, -3, 0.5, -3, 0.5, -3}},
        {"ACAD_ISO07W100", "ISO dot . . . . . . . . . . . . . . . . . . . . ", {0.5, -3}},
        {"ACAD_ISO12W100", "ISO dash double-dot __ . . __ . . __ . . __ . . _", {12, -3, 0.5, -3, 0.5, -3}},
    };
    // Only the last part of the path counts, with either kind of slash. The file is not read; the
    // definitions come from the table above.
    QString f = file.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    if (f.compare(QLatin1String("acadiso.lin"), Qt::CaseInsensitive) != 0 &&
        f.compare(QLatin1String("acad.lin"), Qt::CaseInsensitive) != 0)
        fail(vb::errFileNotFound,
             vb::text(QStringLiteral("Datei nicht gefunden: "), QStringLiteral("File not found: ")) + file);
    // Comes before the definitions are searched, so a name already in the table, such as
    // Continuous, raises a duplicate and not an unknown key.
    if (Item(name))
        fail(errDuplicateRecord,
             vb::text(QStringLiteral("Doppelter Datensatzname"), QStringLiteral("Duplicate record name")));
    for (const Def& d : defs)
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0) {
            auto lt = std::make_unique<LinetypeRecord>();
            // Stores the table's spelling, whatever case the caller used.
            lt->Name = QLatin1String(d.name);
            lt->Description = QLatin1String(d.description);
            lt->pattern = QVector<double>(d.pattern);
            items_.push_back(std::move(lt));
            return;
        }
    fail(errKeyNotFound, vb::text(QStringLiteral("Schlüssel nicht gefunden"), QStringLiteral("Key not found")));
}

void TextStyle::SetFont(const QString& typeface, bool bold, bool italic, int, int)
{
    if (typeface.trimmed().isEmpty())
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    typeface_ = typeface;
    bold_ = bold;
    italic_ = italic;
}

// Lies between -pi and pi; setWorldAngles and AddMText normalise what they derive from it.
double UCS::xAngle() const { return std::atan2(XVector.y, XVector.x); }

// Takes points on the axes, not vectors, and drops z. With origin (10, 10), x point (12, 10) and y
// point (10, 7) the axes are (1, 0) and (0, -1), which makes zDown true. The tolerance on the dot
// product scales with both lengths, so it limits the angle between the axes, whatever their size.
UCS* UserCoordinateSystems::Add(const Point& origin, const Point& xPoint, const Point& yPoint, const QString& name)
{
    Point xv{xPoint.x - origin.x, xPoint.y - origin.y, 0};
    Point yv{yPoint.x - origin.x, yPoint.y - origin.y, 0};
    double lx = std::hypot(xv.x, xv.y), ly = std::hypot(yv.x, yv.y);
    // The axes must be perpendicular and of some length.
    if (name.trimmed().isEmpty() || lx < 1e-12 || ly < 1e-12 || std::abs(xv.x * yv.x + xv.y * yv.y) > 1e-9 * lx * ly)
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    // An existing UCS of that name is overwritten in place, so pointers to it, the active one
    // included, see the new axes.
    UCS* u = addNamed(name);
    u->Origin = origin;
    u->XVector = {xv.x / lx, xv.y / lx, 0};
    u->YVector = {yv.x / ly, yv.y / ly, 0};
    return u;
}

// --- document ------------------------------------------------------------------

Document::Document()
{
    // What a new drawing holds: layer "0", the three basic line types and
    // the standard text style.
    activeLayer_ = layers_.Add(QStringLiteral("0"));
    for (const char* n : {"ByBlock", "ByLayer", "Continuous"}) {
        auto lt = std::make_unique<LinetypeRecord>();
        lt->Name = QLatin1String(n);
        if (qstrcmp(n, "Continuous") == 0)
            lt->Description = QStringLiteral("Solid line");
        // Put into the table directly, since Load knows neither these names nor their definitions.
        linetypes_.items_.push_back(std::move(lt));
    }
    activeStyle_ = textStyles_.Add(QStringLiteral("Standard"));
    // The world system is a member outside the UCS table, so there is an active UCS from the
    // start.
    activeUcs_ = &world_;
}

void Document::setActiveLayer(LayerRecord* layer)
{
    changing();
    // Looks the record up by its own name and compares addresses, so layer "0" of another document
    // is refused although the name exists here. The pointer is read for this and must point to a
    // live record.
    if (!layer || layers_.Item(layer->Name) != layer)
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    activeLayer_ = layer;
}

void Document::setActiveTextStyle(TextStyle* style)
{
    changing();
    if (!style || textStyles_.Item(style->Name) != style)
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    activeStyle_ = style;
}

void Document::setActiveUCS(UCS* ucs)
{
    changing();
    if (!ucs)
        ucs = &world_;
    // The world system is not in the table and has to skip the lookup.
    if (ucs != &world_ && ucss_.Item(ucs->Name) != ucs)
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    activeUcs_ = ucs;
}

void Document::SetVariable(const QString& name, const vb::Variant& value)
{
    changing();
    if (name.trimmed().isEmpty() || value.isArray() || value.isEmpty() || value.isNull())
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    // Upper case makes the names independent of case; GetVariable folds them the same way. Setting
    // a variable again replaces its value.
    variables_[name.toUpper()] = value;
}

// Raises for a variable that was never set; there are no built-in defaults to fall back on.
vb::Variant Document::GetVariable(const QString& name) const
{
    auto it = variables_.find(name.toUpper());
    if (it == variables_.end())
        fail(errInvalidInput, vb::text(QStringLiteral("Ungültige Eingabe"), QStringLiteral("Invalid input")));
    return *it;
}

void Document::setLimits(const std::array<double, 4>& v)
{
    changing();
    // Sorts each axis by itself, so any two opposite corners will do: (420, 0, 0, 297) gives (0,
    // 0, 420, 297).
    limits_ = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
}

std::array<double, 4> Document::extents() const
{
    // Starts inside out, so the first point sets all four bounds, and bounds still crossed at the
    // end mean that nothing was taken.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    auto take = [&](const Point& p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    };
    auto takeCircle = [&](const Point& c, double r) {
        take({c.x - r, c.y - r, 0});
        take({c.x + r, c.y + r, 0});
    };
    for (Entity* e : modelSpace_.items()) {
        switch (e->kind()) {
        case Entity::Line:
            take(static_cast<LineEntity*>(e)->StartPoint);
            take(static_cast<LineEntity*>(e)->EndPoint);
            break;
        case Entity::LWPolyline: {
            auto* p = static_cast<LWPolylineEntity*>(e);
            for (int i = 0; i < p->vertexCount(); ++i)
                take({p->Coordinates[2 * i], p->Coordinates[2 * i + 1], 0});
            break;
        }
        // Takes the box of the whole circle, which can exceed the arc: a quarter arc of radius 10
        // about the origin counts from -10 to 10 on both axes.
        case Entity::Arc: takeCircle(static_cast<ArcEntity*>(e)->Center, static_cast<ArcEntity*>(e)->Radius); break;
        case Entity::Circle:
            takeCircle(static_cast<CircleEntity*>(e)->Center, static_cast<CircleEntity*>(e)->Radius);
            break;
        case Entity::PointKind: take(static_cast<PointEntity*>(e)->Coordinates); break;
        case Entity::MText: {
            auto* m = static_cast<MTextEntity*>(e);
            // An estimate without font metrics: the larger of width and height is allowed on all
            // sides of the insertion point, whatever the rotation or attachment.
            takeCircle(m->InsertionPoint, std::max(m->Width, m->Height()));
            break;
        }
        case Entity::Hatch:
            for (auto& loop : static_cast<HatchEntity*>(e)->loops())
                for (auto& h : loop)
                    h.isArc ? takeCircle(h.centre, h.radius) : (take(h.p1), take(h.p2));
            break;
        }
    }
    // Happens for an empty drawing, and also for one that holds just hatches without loops.
    if (x0 > x1)
        return {0, 0, 0, 0};
    return {x0, y0, x1, y1};
}

// --- application -----------------------------------------------------------------

Document* Application::Documents_Add()
{
    // Held through unique_ptr, so pointers to earlier documents stay good when the list grows.
    docs_.push_back(std::make_unique<Document>());
    active_ = docs_.back().get();
    return active_;
}

Document* Application::ActiveDocument() { return active_ ? active_ : Documents_Add(); }

void Application::Show(const QString& path, std::function<void()> notOpened)
{
    // Saves first, so an exception leaves before anything is opened. While the application is not
    // visible, notOpened is dropped without being called.
    ActiveDocument()->SaveAs(path);
    if (Visible)
        sys::openDocument(path, std::move(notOpened));
}

} // namespace cad
