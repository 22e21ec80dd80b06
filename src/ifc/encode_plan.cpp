/*
 * Turns the schema tables into one ValuePlan per attribute and per defined type, built once on the
 * first get(). Element plans are appended as resolve() meets an aggregate, so those of the
 * attributes lie before definedBase_ and those of the defined types after the defined types' own
 * block.
 */
#include "ifc/encode_plan.hpp"

namespace structifc::ifc {

using schema::Kind;

const EncodePlans& EncodePlans::get() {
  static const EncodePlans plans;
  return plans;
}

EncodePlans::EncodePlans() {
  const auto attributes = schema::attributes();
  plans_.resize(attributes.size());
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    // resolve() may grow plans_, so its result is held in a local and stored by index afterwards;
    // a reference taken into plans_ before the call could dangle.
    ValuePlan plan = resolve(attributes[i].type);
    plan.derived = attributes[i].derived;
    plans_[i] = plan;
  }
  for (const char* word : schema::enum_words()) words_.emplace_back(word);
  const auto defined = schema::defined_types();
  definedBase_ = plans_.size();
  plans_.resize(definedBase_ + defined.size());
  for (std::size_t d = 0; d < defined.size(); ++d) {
    const ValuePlan plan = resolve(schema::TypeRef{Kind::Defined, static_cast<std::int16_t>(d)});
    plans_[definedBase_ + d] = plan;
  }
}

std::uint32_t EncodePlans::add(const ValuePlan& plan) {
  plans_.push_back(plan);
  return static_cast<std::uint32_t>(plans_.size() - 1);
}

ValuePlan EncodePlans::resolve(schema::TypeRef type) {
  while (type.kind == Kind::Defined) type = schema::defined_types()[type.index].underlying;
  ValuePlan plan;
  switch (type.kind) {
    case Kind::Boolean: plan.op = ValuePlan::Op::Boolean; break;
    case Kind::Logical: plan.op = ValuePlan::Op::Logical; break;
    case Kind::Integer: plan.op = ValuePlan::Op::Integer; break;
    case Kind::Real: plan.op = ValuePlan::Op::Real; break;
    case Kind::Number: plan.op = ValuePlan::Op::Number; break;
    case Kind::String: plan.op = ValuePlan::Op::String; break;
    case Kind::Binary:
    case Kind::Defined: break;
    case Kind::Entity:
      plan.op = ValuePlan::Op::Entity;
      plan.index = type.index;
      break;
    case Kind::Select:
      plan.op = ValuePlan::Op::Select;
      plan.index = type.index;
      break;
    case Kind::Enum:
      plan.op = ValuePlan::Op::Enum;
      plan.index = type.index;
      break;
    case Kind::Aggregate: {
      const schema::Aggregate& agg = schema::aggregates()[type.index];
      plan.op = ValuePlan::Op::Aggregate;
      plan.optionalElements = agg.optional_elements;
      // An array of a literal size takes exactly that many; one of another size any number.
      if (agg.kind == schema::AggregateKind::Array) {
        // ARRAY [1:3] gives 3 - 1 + 1 = 3 as both bounds; an open one gives 0 and -1, which is no
        // limit.
        plan.lower = agg.upper >= 0 ? agg.upper - agg.lower + 1 : 0;
        plan.upper = agg.upper >= 0 ? plan.lower : -1;
      } else {
        plan.lower = agg.lower;
        plan.upper = agg.upper;
      }
      const ValuePlan element = resolve(agg.element);
      // A nested aggregate has added its own element plan by now, so inner plans come before outer
      // ones.
      plan.element = add(element);
      break;
    }
  }
  return plan;
}

}  // namespace structifc::ifc
