#include "sections/grid.hpp"

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/errors.hpp"

namespace structifc::Grid {

namespace {

// Grid nodes come from one model; ends that meet agree to well below a millimetre.
constexpr double kJoinTol = 1e-3;

struct Plan {
  double x, y;
};

std::string pieceLabel(std::size_t i) {
  return "outline piece " + std::to_string(i);
}

std::string show(const Plan& p) {
  return "(" + formatReal(p.x) + ", " + formatReal(p.y) + ")";
}

Plan planPoint(const Value& point, std::size_t piece, std::size_t index) {
  const std::string where = pieceLabel(piece) + ": point " + std::to_string(index);
  if (!point.is_list())
    throw TypeError(where + ": expected a list [x, y, ...], got " + kindName(point.kind()) + " " +
                    text(point));
  if (point.size() < 2) throw IndexError(where + ": expected x and y, got " + text(point));
  try {
    return {toNumber(point[0]), toNumber(point[1])};
  } catch (const Error& e) {
    throw TypeError(where + ": " + e.what());
  }
}

// One piece with its ends in plan: a straight piece [a, b] or an arc [centre, start, end].
struct Piece {
  const Value* value;
  bool arc;
  Plan start, end;
};

Piece readPiece(const Value& item, std::size_t i, bool straightOnly) {
  if (!item.is_list())
    throw TypeError(pieceLabel(i) + ": expected a list of points, got " + kindName(item.kind()) +
                    " " + text(item));
  const std::size_t n = item.size();
  if (n != 2 && (straightOnly || n != 3))
    throw IndexError(pieceLabel(i) + ": expected " +
                     (straightOnly ? std::string("2 points") : std::string("2 or 3 points")) +
                     ", got " + std::to_string(n));
  if (n == 3) planPoint(item[0], i, 0);
  return {&item, n == 3, planPoint(item[n - 2], i, n - 2), planPoint(item[n - 1], i, n - 1)};
}

bool meets(const Plan& a, const Plan& b) {
  return std::abs(a.x - b.x) <= kJoinTol && std::abs(a.y - b.y) <= kJoinTol;
}

// The pieces chained head to tail from the first one; `reversed[k]` tells whether the k-th
// piece of the chain runs against its given direction.
struct Chain {
  std::vector<const Piece*> order;
  std::vector<bool> reversed;
};

// The piece ends by the cell of side kJoinTol they lie in, so that the next piece of a
// chain is found among the ends near the current point instead of among all pieces.
class EndIndex {
 public:
  // Every end of every piece but the first, which starts the chain.
  explicit EndIndex(const std::vector<Piece>& pieces) {
    cells_.reserve(2 * pieces.size());
    for (std::size_t j = 1; j < pieces.size(); ++j) {
      cells_[cellOf(pieces[j].start)].push_back({j, false});
      cells_[cellOf(pieces[j].end)].push_back({j, true});
    }
  }

  // The first unused piece (in list order) with an end at `at`; its start wins over its end,
  // as a scan of the list would have it. `pieces.size()` when none is left.
  std::pair<std::size_t, bool> next(const Plan& at, const std::vector<Piece>& pieces,
                                    const std::vector<bool>& used) {
    std::size_t best = pieces.size();
    bool flip = false;
    const Cell c = cellOf(at);
    for (double dx = -1; dx <= 1; ++dx)
      for (double dy = -1; dy <= 1; ++dy) {
        const auto it = cells_.find({c.x + dx, c.y + dy});
        if (it == cells_.end()) continue;
        std::vector<End>& ends = it->second;
        for (std::size_t k = 0; k < ends.size();) {
          const End e = ends[k];
          if (used[e.piece]) {  // taken already: drop it, so a cell is scanned once per end
            ends[k] = ends.back();
            ends.pop_back();
            continue;
          }
          ++k;
          const Piece& p = pieces[e.piece];
          if (!meets(e.atEnd ? p.end : p.start, at)) continue;
          if (e.piece < best || (e.piece == best && !e.atEnd)) {
            best = e.piece;
            flip = e.atEnd;
          }
        }
      }
    return {best, flip};
  }

 private:
  struct Cell {
    double x, y;
    bool operator==(const Cell&) const = default;
  };
  struct CellHash {
    std::size_t operator()(const Cell& c) const {
      const std::size_t hx = std::hash<double>{}(c.x);
      return hx ^ (std::hash<double>{}(c.y) + 0x9e3779b97f4a7c15ULL + (hx << 6) + (hx >> 2));
    }
  };
  struct End {
    std::size_t piece;
    bool atEnd;
  };
  static Cell cellOf(const Plan& p) {
    return {std::floor(p.x / kJoinTol), std::floor(p.y / kJoinTol)};
  }
  std::unordered_map<Cell, std::vector<End>, CellHash> cells_;
};

Chain chain(const std::vector<Piece>& pieces) {
  Chain c;
  if (pieces.empty()) return c;
  std::vector<bool> used(pieces.size(), false);
  used[0] = true;
  c.order.push_back(&pieces[0]);
  c.reversed.push_back(false);
  const Plan first = pieces[0].start;
  Plan at = pieces[0].end;
  EndIndex index(pieces);
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    if (meets(at, first))
      throw GeometryError("the outline closes at " + show(at) + " after " + std::to_string(k) +
                          " of " + std::to_string(pieces.size()) + " pieces");
    const auto [next, flip] = index.next(at, pieces, used);
    if (next == pieces.size())
      throw GeometryError("the outline breaks at " + show(at) +
                          ": no piece left starts or ends there");
    used[next] = true;
    c.order.push_back(&pieces[next]);
    c.reversed.push_back(flip);
    at = flip ? pieces[next].start : pieces[next].end;
  }
  if (!meets(at, first))
    throw GeometryError("the outline does not close: it ends at " + show(at) +
                        ", not at its start " + show(first));
  return c;
}

std::vector<Piece> readPieces(const Value& cords, bool straightOnly) {
  if (!cords.is_list())
    throw TypeError("outline pieces: expected a list, got " + std::string(kindName(cords.kind())));
  std::vector<Piece> pieces;
  pieces.reserve(cords.size());
  for (std::size_t i = 0; i < cords.size(); ++i)
    pieces.push_back(readPiece(cords[i], i, straightOnly));
  return pieces;
}

}  // namespace

Value sortGrids(const Value& cords) {
  const std::vector<Piece> pieces = readPieces(cords, true);
  const Chain c = chain(pieces);
  Value::List nodes;
  nodes.reserve(c.order.size());
  for (std::size_t k = 0; k < c.order.size(); ++k) {
    const Value& piece = *c.order[k]->value;
    nodes.push_back(c.reversed[k] ? piece[1] : piece[0]);
  }
  return Value(std::move(nodes));
}

Value sortCords(const Value& cords) {
  const std::vector<Piece> pieces = readPieces(cords, false);
  const Chain c = chain(pieces);
  Value::List out;
  out.reserve(c.order.size());
  for (std::size_t k = 0; k < c.order.size(); ++k) {
    const Value& piece = *c.order[k]->value;
    if (!c.reversed[k])
      out.push_back(piece);
    else if (c.order[k]->arc)
      out.push_back(Value(Value::List{piece[0], piece[2], piece[1]}));
    else
      out.push_back(Value(Value::List{piece[1], piece[0]}));
  }
  return Value(std::move(out));
}

}  // namespace structifc::Grid
