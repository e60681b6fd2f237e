/*
 * Keeps an area as a tree of shapes and boolean operations and answers point, bounds and pixel
 * queries by walking it. A combining call puts the current root and the new operand under a fresh
 * node, so no geometry is merged until a query needs it. Point tests ask the edge lists directly,
 * while pixel queries clip to conservative bounds first and then merge row spans from the leaves
 * up. Moving or transforming builds new shape leaves and new nodes above them. Published nodes
 * stay unchanged, which lets clones and operands share subtrees by pointer.
 */
#include "platform/gdiplus/Region.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/PolygonRaster.h"

namespace Gdiplus {

// The region's tree: leaves are empty, infinite or edge lists; inner nodes combine two subtrees.
// Nodes are immutable and shared between clones.
struct Region::Node {
  // Selects the fields that count: edges and fill for Shape; op, a and b for Combined. Both
  // children of a Combined node must be set, because the walkers dereference them unchecked.
  enum Kind { Empty, Infinite, Shape, Combined } kind = Empty;
  raster::EdgeList edges;
  FillMode fill = FillModeAlternate;
  CombineMode op = CombineModeUnion;
  std::shared_ptr<const Node> a, b;
};

namespace {
using NodePtr = std::shared_ptr<const Region::Node>;

// Bounds that stand for "everywhere", as the platform reports an infinite region.
const Rect kInfiniteRect(-4194304, -4194304, 8388608, 8388608);

NodePtr MakeLeaf(Region::Node::Kind kind) {
  auto n = std::make_shared<Region::Node>();
  n->kind = kind;
  return n;
}

NodePtr FromPolylines(const std::vector<GraphicsPath::Polyline>& lines, FillMode fill) {
  auto n = std::make_shared<Region::Node>();
  n->kind = Region::Node::Shape;
  n->fill = fill;
  for (const auto& pl : lines) n->edges.AddPolygon(pl.xy);
  // Has to run before the node is handed out as const, since point tests and rasterisation only
  // read the index it builds.
  n->edges.Finish();
  return n;
}

NodePtr FromRectF(const RectF& r) {
  // A zero or negative size becomes the empty leaf and is not flipped, so a union with it adds
  // nothing and an intersection leaves nothing.
  if (r.Width <= 0 || r.Height <= 0) return MakeLeaf(Region::Node::Empty);
  GraphicsPath::Polyline pl;
  // The right and bottom edges are summed in double: X = 16777216 with Width = 1 would round back
  // to 16777216 in float and lose the rectangle.
  pl.xy = {r.X, r.Y, static_cast<double>(r.X) + r.Width, r.Y, static_cast<double>(r.X) + r.Width,
           static_cast<double>(r.Y) + r.Height, r.X, static_cast<double>(r.Y) + r.Height};
  pl.closed = true;
  return FromPolylines({pl}, FillModeAlternate);
}

NodePtr FromPath(const GraphicsPath* path) {
  if (path == nullptr) return MakeLeaf(Region::Node::Empty);
  return FromPolylines(path->Polylines(), path->GetFillMode());
}

// p is membership in the region so far and q in the new operand. Their order matters for the last
// two modes: a point in both is dropped by either, a point only in p survives Exclude, and a point
// only in q survives Complement.
bool Apply(CombineMode op, bool p, bool q) {
  switch (op) {
    case CombineModeReplace: return q;
    case CombineModeIntersect: return p && q;
    case CombineModeUnion: return p || q;
    case CombineModeXor: return p != q;
    case CombineModeExclude: return p && !q;
    case CombineModeComplement: return q && !p;
  }
  return false;
}

// Recursion goes as deep as the tree, and a combining call other than replace adds a level above
// the old root.
bool Contains(const Region::Node& n, double x, double y) {
  switch (n.kind) {
    case Region::Node::Empty: return false;
    case Region::Node::Infinite: return true;
    case Region::Node::Shape: return n.edges.Contains(x, y, n.fill);
    case Region::Node::Combined: return Apply(n.op, Contains(*n.a, x, y), Contains(*n.b, x, y));
  }
  return false;
}

// The result lies within clip, and an infinite leaf turns into clip itself, so the caller has to
// pass a finite rectangle.
SpanSet Spans(const Region::Node& n, const Rect& clip) {
  switch (n.kind) {
    case Region::Node::Empty: return SpanSet();
    case Region::Node::Infinite: return SpanSet::FromRect(clip);
    case Region::Node::Shape: return n.edges.Rasterize(n.fill, clip);
    case Region::Node::Combined: {
      if (n.op == CombineModeIntersect) {
        // Only the rows and columns of the first operand can survive.
        SpanSet a = Spans(*n.a, clip);
        if (a.IsEmpty()) return a;
        Rect inner;
        Rect::Intersect(inner, clip, a.GetBounds());
        return SpanSet::Combine(a, Spans(*n.b, inner), CombineModeIntersect);
      }
      // Only pixels of the first operand can be removed, so the second is needed just inside its
      // bounds: with a clip 100 wide and a first operand covering columns 10 to 19, the second is
      // rasterised over those ten columns.
      if (n.op == CombineModeExclude) {
        SpanSet a = Spans(*n.a, clip);
        if (a.IsEmpty()) return a;
        Rect inner;
        Rect::Intersect(inner, clip, a.GetBounds());
        return SpanSet::Combine(a, Spans(*n.b, inner), CombineModeExclude);
      }
      // Union, xor and complement can keep pixels of the second operand that lie outside the
      // first, so both sides need the full clip.
      return SpanSet::Combine(Spans(*n.a, clip), Spans(*n.b, clip), n.op);
    }
  }
  return SpanSet();
}

// Conservative bounds in pixels; false for an infinite part.
bool Bounds(const Region::Node& n, Rect& r) {
  switch (n.kind) {
    case Region::Node::Empty: r = Rect(); return true;
    case Region::Node::Infinite: r = kInfiniteRect; return false;
    case Region::Node::Shape: {
      double x0, y0, x1, y1;
      // No edges means an empty but finite area, hence true.
      if (!n.edges.Bounds(x0, y0, x1, y1)) {
        r = Rect();
        return true;
      }
      // Converting an out-of-range double to int is undefined, so values are clamped first. The
      // limit also keeps the width in range: at most 1e9 + 1 + 1e9 = 2000000001, below the int
      // maximum.
      const double lim = 1e9;
      const int l = static_cast<int>(std::clamp(std::floor(x0), -lim, lim)),
                t = static_cast<int>(std::clamp(std::floor(y0), -lim, lim));
      // Rounds outwards with a spare column and row: x1 = 10.2 gives an exclusive right edge of
      // 12, although column 10 is the last that can be inside. Region::GetBounds later shrinks
      // this to the real pixels.
      const int rr = static_cast<int>(std::clamp(std::ceil(x1), -lim, lim)) + 1,
                b = static_cast<int>(std::clamp(std::ceil(y1), -lim, lim)) + 1;
      r = Rect(l, t, rr - l, b - t);
      return true;
    }
    case Region::Node::Combined: {
      Rect ra, rb;
      const bool fa = Bounds(*n.a, ra), fb = Bounds(*n.b, rb);
      switch (n.op) {
        case CombineModeIntersect:
          // An infinite side does not limit the intersection, so the other side's bounds and
          // finiteness are passed on.
          if (!fa) { r = rb; return fb; }
          if (!fb) { r = ra; return true; }
          if (!Rect::Intersect(r, ra, rb)) r = Rect();
          return true;
        // Taking pixels away cannot enlarge the first operand, so its box still holds; an infinite
        // area with a hole therefore stays infinite.
        case CombineModeExclude: r = ra; return fa;
        case CombineModeComplement: r = rb; return fb;
        case CombineModeReplace: r = rb; return fb;
        default:
          if (!fa || !fb) { r = kInfiniteRect; return false; }
          // An empty side is a Rect at 0, 0. Returning the other side as it is keeps that
          // meaningless origin out of the union.
          if (ra.IsEmptyArea()) { r = rb; return true; }
          if (rb.IsEmptyArea()) { r = ra; return true; }
          Rect::Union(r, ra, rb);
          return true;
      }
    }
  }
  return true;
}

// Builds a moved tree and leaves the old one intact, since clones may still point to it. With
// translateOnly just dx and dy are used, otherwise just m.
NodePtr Mapped(const NodePtr& n, const Matrix& m, bool translateOnly, double dx, double dy) {
  switch (n->kind) {
    case Region::Node::Empty:
    case Region::Node::Infinite: return n;
    case Region::Node::Shape: {
      auto c = std::make_shared<Region::Node>(*n);
      if (translateOnly) {
        c->edges.Translate(dx, dy);
        // The row index has to be rebuilt after a move: an edge from y = 0.5 to 2.5 meets rows 1
        // and 2, but shifted by 0.6 it meets rows 2 and 3.
        c->edges.Finish();
      } else {
        // Starts from an empty list but keeps the copied fill mode. Edges are added again by their
        // end points, so the old dir, which a flip or rotation can reverse, is not carried over.
        c->edges = raster::EdgeList();
        for (const auto& e : n->edges.Edges()) {
          double x0, y0, x1, y1;
          m.Apply(e.x0, e.y0, x0, y0);
          m.Apply(e.x1, e.y1, x1, y1);
          c->edges.AddEdge(x0, y0, x1, y1);
        }
        c->edges.Finish();
      }
      return c;
    }
    case Region::Node::Combined: {
      auto c = std::make_shared<Region::Node>(*n);
      c->a = Mapped(n->a, m, translateOnly, dx, dy);
      c->b = Mapped(n->b, m, translateOnly, dx, dy);
      return c;
    }
  }
  return n;
}

}  // namespace

Region::Region() : root_(MakeLeaf(Node::Infinite)) {}
Region::Region(const RectF& rect) : root_(FromRectF(rect)) {}
Region::Region(const Rect& rect) : root_(FromRectF(RectF(rect))) {}
Region::Region(const GraphicsPath* path) : root_(FromPath(path)) {
  // The region is still usable, as an empty area; the error waits for GetLastStatus.
  if (path == nullptr) lastStatus_ = InvalidParameter;
}
Region::~Region() = default;

// Copies just the root pointer, so the cost does not depend on the tree's size. The caller owns
// the new object, whose status starts at Ok.
Region* Region::Clone() const {
  auto* r = new Region();
  r->root_ = root_;
  return r;
}

// Reading resets the status, so a second call returns Ok; this is why the field is mutable.
Status Region::GetLastStatus() const {
  Status s = lastStatus_;
  lastStatus_ = Ok;
  return s;
}

Status Region::MakeInfinite() {
  root_ = MakeLeaf(Node::Infinite);
  return Ok;
}

Status Region::MakeEmpty() {
  root_ = MakeLeaf(Node::Empty);
  return Ok;
}

// The old root becomes a and the operand b, the order Apply expects. Combining a region with
// itself works, as both children then share one node. Replace drops the old tree instead of
// nesting it.
Status Region::Combine(std::shared_ptr<const Node> other, CombineMode mode) {
  if (mode == CombineModeReplace) {
    root_ = std::move(other);
    return Ok;
  }
  auto n = std::make_shared<Node>();
  n->kind = Node::Combined;
  n->op = mode;
  n->a = root_;
  n->b = std::move(other);
  root_ = n;
  return Ok;
}

Status Region::Intersect(const Rect& r) { return Combine(FromRectF(RectF(r)), CombineModeIntersect); }
Status Region::Intersect(const RectF& r) { return Combine(FromRectF(r), CombineModeIntersect); }
Status Region::Intersect(const GraphicsPath* p) {
  // A null operand leaves the tree as it was, and the error is both returned and stored. The other
  // pointer overloads follow the same rule.
  return p ? Combine(FromPath(p), CombineModeIntersect) : (lastStatus_ = InvalidParameter);
}
Status Region::Intersect(const Region* r) { return r ? Combine(r->root_, CombineModeIntersect) : (lastStatus_ = InvalidParameter); }
Status Region::Union(const Rect& r) { return Combine(FromRectF(RectF(r)), CombineModeUnion); }
Status Region::Union(const RectF& r) { return Combine(FromRectF(r), CombineModeUnion); }
Status Region::Union(const GraphicsPath* p) { return p ? Combine(FromPath(p), CombineModeUnion) : (lastStatus_ = InvalidParameter); }
Status Region::Union(const Region* r) { return r ? Combine(r->root_, CombineModeUnion) : (lastStatus_ = InvalidParameter); }
Status Region::Xor(const Rect& r) { return Combine(FromRectF(RectF(r)), CombineModeXor); }
Status Region::Xor(const RectF& r) { return Combine(FromRectF(r), CombineModeXor); }
Status Region::Xor(const GraphicsPath* p) { return p ? Combine(FromPath(p), CombineModeXor) : (lastStatus_ = InvalidParameter); }
Status Region::Xor(const Region* r) { return r ? Combine(r->root_, CombineModeXor) : (lastStatus_ = InvalidParameter); }
Status Region::Exclude(const Rect& r) { return Combine(FromRectF(RectF(r)), CombineModeExclude); }
Status Region::Exclude(const RectF& r) { return Combine(FromRectF(r), CombineModeExclude); }
Status Region::Exclude(const GraphicsPath* p) {
  return p ? Combine(FromPath(p), CombineModeExclude) : (lastStatus_ = InvalidParameter);
}
Status Region::Exclude(const Region* r) { return r ? Combine(r->root_, CombineModeExclude) : (lastStatus_ = InvalidParameter); }
Status Region::Complement(const Rect& r) { return Combine(FromRectF(RectF(r)), CombineModeComplement); }
Status Region::Complement(const RectF& r) { return Combine(FromRectF(r), CombineModeComplement); }
Status Region::Complement(const GraphicsPath* p) {
  return p ? Combine(FromPath(p), CombineModeComplement) : (lastStatus_ = InvalidParameter);
}
Status Region::Complement(const Region* r) {
  return r ? Combine(r->root_, CombineModeComplement) : (lastStatus_ = InvalidParameter);
}

Status Region::Translate(REAL dx, REAL dy) {
  root_ = Mapped(root_, Matrix(), true, dx, dy);
  return Ok;
}

Status Region::Translate(INT dx, INT dy) { return Translate(static_cast<REAL>(dx), static_cast<REAL>(dy)); }

Status Region::Transform(const Matrix* matrix) {
  if (matrix == nullptr) return lastStatus_ = InvalidParameter;
  const double* m = matrix->Elements();
  // A matrix whose linear part is exactly the identity only shifts, so it takes the cheaper
  // translation path, with the offsets narrowed to REAL.
  if (m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1) return Translate(static_cast<REAL>(m[4]), static_cast<REAL>(m[5]));
  root_ = Mapped(root_, *matrix, false, 0, 0);
  return Ok;
}

// Rasterises the conservative box to find the tight one. A square from 0.2 to 0.8 has the box 0,
// 0, 2, 2 but covers no whole coordinate, so an empty Rect results.
Status Region::GetBounds(Rect* rect, const Graphics*) const {
  if (rect == nullptr) return lastStatus_ = InvalidParameter;
  Rect r;
  if (!Bounds(*root_, r)) {
    *rect = kInfiniteRect;
    return Ok;
  }
  *rect = r.IsEmptyArea() ? Rect() : GetSpans(r).GetBounds();
  return Ok;
}

Status Region::GetBounds(RectF* rect, const Graphics* g) const {
  if (rect == nullptr) return lastStatus_ = InvalidParameter;
  Rect r;
  GetBounds(&r, g);
  *rect = RectF(r);
  return Ok;
}

BOOL Region::IsEmpty(const Graphics* g) const {
  Rect r;
  GetBounds(&r, g);
  return r.IsEmptyArea() ? TRUE : FALSE;
}

BOOL Region::IsInfinite(const Graphics*) const { return root_->kind == Node::Infinite ? TRUE : FALSE; }

BOOL Region::Equals(const Region* other, const Graphics*) const {
  if (other == nullptr) return FALSE;
  Rect a, b;
  const bool fa = Bounds(*root_, a), fb = Bounds(*other->root_, b);
  // With an unbounded side there is no finite frame to compare in, so TRUE then requires both
  // roots to be plain infinite leaves.
  if (!fa || !fb) return (!fa && !fb && IsInfinite() && other->IsInfinite()) ? TRUE : FALSE;
  Rect u;
  Rect::Union(u, a, b);
  // Equality is judged by pixels: different edges that cover the same whole coordinates compare
  // equal.
  const SpanSet x = SpanSet::Combine(GetSpans(u), other->GetSpans(u), CombineModeXor);
  return x.IsEmpty() ? TRUE : FALSE;
}

BOOL Region::IsVisible(INT x, INT y, const Graphics*) const { return Contains(*root_, x, y) ? TRUE : FALSE; }
BOOL Region::IsVisible(REAL x, REAL y, const Graphics*) const { return Contains(*root_, x, y) ? TRUE : FALSE; }

BOOL Region::IsVisible(const Rect& rect, const Graphics*) const {
  return GetSpans(rect).IsEmpty() ? FALSE : TRUE;
}

SpanSet Region::GetSpans(const Rect& clip) const {
  if (clip.IsEmptyArea()) return SpanSet();
  Rect r;
  // The result is ignored on purpose of the rectangle: r is filled for an infinite region too, and
  // then acts as the outer limit for clip.
  Bounds(*root_, r);
  Rect inner;
  if (!Rect::Intersect(inner, r, clip)) return SpanSet();
  return Spans(*root_, inner);
}

UINT Region::GetRegionScansCount(const Matrix* matrix) const {
  INT count = 0;
  GetRegionScans(matrix, nullptr, &count);
  return static_cast<UINT>(count);
}

// No capacity is passed, so rects must have room for the number that GetRegionScansCount returns
// for the same matrix. With rects null the call only counts.
Status Region::GetRegionScans(const Matrix* matrix, Rect* rects, INT* count) const {
  if (count == nullptr) return lastStatus_ = InvalidParameter;
  Region copy;
  // Sharing the root is enough, because Transform gives the copy a new root and leaves this region
  // alone.
  copy.root_ = root_;
  if (matrix) copy.Transform(matrix);
  Rect b;
  if (!Bounds(*copy.root_, b)) {
    // Unbounded: one rectangle that stands for everywhere.
    if (rects) rects[0] = kInfiniteRect;
    *count = 1;
    return Ok;
  }
  copy.GetBounds(&b);
  const SpanSet s = copy.GetSpans(b);
  INT n = 0;
  for (int y = s.Top(); y < s.Bottom(); ++y)
    for (const Span& sp : s.Row(y)) {
      // A run [2, 5) in row 7 becomes Rect(2, 7, 3, 1).
      if (rects) rects[n] = Rect(sp.x0, y, sp.x1 - sp.x0, 1);
      ++n;
    }
  *count = n;
  return Ok;
}

}  // namespace Gdiplus
