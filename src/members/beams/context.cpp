/*
 * Adds a member's label to the error being handled by throwing a new one of the same type.
 */
#include "members/beams/context.hpp"

#include "core/errors.hpp"

namespace structifc::detail {
namespace {

std::string located(const std::string& label, const std::string& what) {
  // The character after the label must end it: "beam 70: ..." does not count as labelled "beam 7".
  const bool named = what.compare(0, label.size(), label) == 0 && what.size() > label.size() &&
                     (what[label.size()] == ':' || what[label.size()] == ' ');
  return named ? what : label + ": " + what;
}

}  // namespace

void rethrowIn(const std::string& label) {
  // Needs an exception in flight, otherwise the bare throw terminates the program. Error comes
  // last so that it cannot catch the specific types first.
  try {
    throw;
  } catch (const IndexError& e) {
    throw IndexError(located(label, e.what()));
  } catch (const ValueError& e) {
    throw ValueError(located(label, e.what()));
  } catch (const TypeError& e) {
    throw TypeError(located(label, e.what()));
  } catch (const ZeroDivisionError& e) {
    throw ZeroDivisionError(located(label, e.what()));
  } catch (const GeometryError& e) {
    throw GeometryError(located(label, e.what()));
  } catch (const SchemaError& e) {
    throw SchemaError(located(label, e.what()));
  } catch (const Error& e) {
    throw Error(located(label, e.what()));
  }
}

}  // namespace structifc::detail
