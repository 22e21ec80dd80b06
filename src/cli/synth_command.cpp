/*
 * Turns command-line options into a generated building model, written as JSON to a file or
 * standard output. parse fills and checks an Options, throwing Usage for a bad command line, which
 * synthCommand reports together with the usage text. The model is then built in memory, written,
 * and counted for a one-line summary that appears only after the write has succeeded.
 */
#include "cli/synth_command.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <system_error>

#include "cli/atomic_output.hpp"
#include "core/errors.hpp"
#include "export/synth.hpp"

namespace structifc {
namespace {

constexpr const char* kUsage =
    "usage: structifc synth --storeys N [--bays X,Y] [--seed S] [--name TEXT] [--distinct]\n"
    "                       -o MODEL.json\n"
    "       structifc synth --beam-grid N [--name TEXT] -o MODEL.json\n"
    "\n"
    "Writes a synthetic reinforced-concrete tower model with every member kind: a column\n"
    "grid of X by Y bays (8000 x 7200 mm), a podium, bands of typical storeys and a roof,\n"
    "each a standard floor. The same options give the same file; members grow linearly\n"
    "with storeys x bays: --storeys 100 with the default bays gives about 460,000 members\n"
    "and, exported, about 4.9 million entities.\n"
    "\n"
    "  --storeys N   storeys, 1 to 1000\n"
    "  --bays X,Y    bays along x and y, 3 to 200 each (default 22,22)\n"
    "  --seed S      varies openings and feature positions (default 1)\n"
    "  --name TEXT   project name (default \"Synthetic tower\")\n"
    "  --distinct    every storey its own standard floor (each member built, none copied)\n"
    "  --beam-grid N instead of the tower, one storey of N plain beams on a 6000 mm grid,\n"
    "                1 to 2000000\n"
    "  -o FILE       the model to write; - for standard output\n"
    "  -h, --help    this text\n";

// Thrown by parse and parseWhole for a bad command line. It does not derive from std::exception,
// so a handler for that type would not take it.
struct Usage {
  std::string message;
};

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12x" leaves end short and is refused, as are empty text, leading spaces and a value too large
// for T. "-5" passes for int and is left to the range checks, but fails for the unsigned seed.
template <typename T>
T parseWhole(const std::string& option, const std::string& text) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    throw Usage{option + ": expected a whole number, got \"" + text + "\""};
  return v;
}

struct Options {
  SynthOptions synth;
  std::string output;
  bool help = false;
};

Options parse(const std::vector<std::string>& args) {
  Options o;
  bool storeys = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    // Splits at the first equals sign, so --name=a=b gives the value "a=b". Only long options have
    // this form; -o=x stays whole and is unknown.
    if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
      inlineValue = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
    }
    // Without an inline value this steps i onto the next argument, so an option must call it once
    // and keep the result, as --bays does.
    const auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw Usage{arg + ": missing its value"};
      return args[++i];
    };
    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--storeys") {
      o.synth.storeys = parseWhole<int>(arg, value());
      storeys = true;
    } else if (arg == "--bays") {
      const std::string v = value();
      const auto comma = v.find(',');
      if (comma == std::string::npos) throw Usage{"--bays: expected X,Y, got \"" + v + "\""};
      o.synth.baysX = parseWhole<int>(arg, v.substr(0, comma));
      o.synth.baysY = parseWhole<int>(arg, v.substr(comma + 1));
    } else if (arg == "--seed") {
      o.synth.seed = parseWhole<std::uint64_t>(arg, value());
    } else if (arg == "--distinct") {
      o.synth.distinct = true;
    } else if (arg == "--beam-grid") {
      // A gridBeams above zero is what later selects the grid, so 0 has to be refused here;
      // further down it means the option was not given.
      o.synth.gridBeams = parseWhole<int>(arg, value());
      if (o.synth.gridBeams < 1 || o.synth.gridBeams > kSynthMaxGridBeams)
        throw Usage{"--beam-grid: expected 1 to " + std::to_string(kSynthMaxGridBeams) + ", got " +
                    std::to_string(o.synth.gridBeams)};
    } else if (arg == "--name") {
      o.synth.name = value();
    } else if (arg == "-o" || arg == "--output") {
      o.output = value();
      if (o.output.empty()) throw Usage{arg + ": expected a file name"};
    } else {
      throw Usage{"unknown option \"" + args[i] + "\""};
    }
  }
  // Help needs neither -o nor --storeys, so it returns before the checks on required options. A
  // malformed argument still throws, even beside --help.
  if (o.help) return o;
  if (o.synth.gridBeams > 0) {
    if (storeys || o.synth.distinct)
      throw Usage{"--beam-grid makes one storey: it takes no --storeys or --distinct"};
    // Lets the storey range check below pass and makes the summary report one storey.
    o.synth.storeys = 1;
  }
  if (!storeys && o.synth.gridBeams == 0) throw Usage{"--storeys is required"};
  if (o.output.empty()) throw Usage{"-o MODEL.json is required"};
  if (o.synth.storeys < 1 || o.synth.storeys > kSynthMaxStoreys)
    throw Usage{"--storeys: expected 1 to " + std::to_string(kSynthMaxStoreys) + ", got " +
                std::to_string(o.synth.storeys)};
  const auto badBays = [](int b) { return b < kSynthMinBays || b > kSynthMaxBays; };
  if (badBays(o.synth.baysX) || badBays(o.synth.baysY))
    throw Usage{"--bays: expected " + std::to_string(kSynthMinBays) + " to " +
                std::to_string(kSynthMaxBays) + " each way, got " + std::to_string(o.synth.baysX) +
                "," + std::to_string(o.synth.baysY)};
  return o;
}

// Members the way the exporter counts them: the records, plus one per member with holes.
std::size_t memberCount(const nlohmann::ordered_json& model) {
  // Each standard floor is counted once, then added for every storey that uses it. A floor with 10
  // beams, 4 slabs of which one has holes, and 2 wallHoles entries counts 10 + 4 + 2 + 1 = 17;
  // five storeys on it give 85.
  std::vector<std::size_t> perFloor;
  for (const auto& f : model["standardFloors"]) {
    std::size_t n = 0;
    for (const char* kind :
         {"beams", "subBeams", "columns", "braces", "walls", "slabs", "cantiSlabs"})
      n += f.contains(kind) ? f[kind].size() : 0;
    n += f.contains("wallHoles") ? f["wallHoles"].size() : 0;
    // A slab adds one when it has a holes key, however many openings are listed under it.
    if (f.contains("slabs"))
      for (const auto& s : f["slabs"]) n += s.contains("holes") ? 1 : 0;
    perFloor.push_back(n);
  }
  std::size_t total = 0;
  // standardFloor numbers the floors from 1, hence the minus one. at() throws for a number beyond
  // the last floor, and a 0 wraps to a huge index that it rejects too.
  for (const auto& s : model["storeys"])
    total += perFloor.at(s["standardFloor"].get<std::size_t>() - 1);
  return total;
}

// Through a temporary renamed into place, as an export is: a failed run leaves no part file.
bool writeFile(const std::string& target, const nlohmann::ordered_json& model) {
  try {
    // The text is complete in memory before writeFileAtomically is called, so an error while
    // serialising never gets as far as the target.
    std::ostringstream text;
    writeModelJson(text, model);
    const std::string t = std::move(text).str();
    writeFileAtomically(target, [&](std::FILE* f) { std::fwrite(t.data(), 1, t.size(), f); });
    return true;
  } catch (const std::exception& e) {
    std::cerr << "structifc synth: " << e.what() << "\n";
    return false;
  }
}

}  // namespace

int synthCommand(const std::vector<std::string>& args) {
  Options o;
  try {
    o = parse(args);
  } catch (const Usage& u) {
    std::cerr << "structifc synth: " << u.message << "\n\n" << kUsage;
    return 2;
  }
  if (o.help) {
    std::cout << kUsage;
    return 0;
  }
  nlohmann::ordered_json model;
  try {
    model = synthModel(o.synth);
  } catch (const Error& e) {
    std::cerr << "structifc synth: " << e.what() << "\n";
    return 2;
  }
  // With - the model occupies standard output, so the closing summary goes to standard error and
  // the output stays parseable JSON.
  const bool toStdout = o.output == "-";
  if (toStdout) {
    writeModelJson(std::cout, model);
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "structifc synth: writing to standard output failed\n";
      return 2;
    }
  } else if (!writeFile(o.output, model)) {
    return 2;
  }
  (toStdout ? std::cerr : std::cout)
      << "structifc synth: " << (toStdout ? std::string("model") : o.output) << ": "
      << o.synth.storeys << " storeys, " << model["standardFloors"].size() << " standard floors, "
      << (o.synth.gridBeams
              ? std::string("a beam grid")
              : std::to_string(o.synth.baysX) + " x " + std::to_string(o.synth.baysY) + " bays")
      << ", " << memberCount(model) << " members\n";
  return 0;
}

}  // namespace structifc
