// Reads an IFC file with IFC++ and fails on any error its reader reports: unknown
// entities, wrong attribute counts, references to missing instances, an unreadable file.
// Usage: ifcpp_check FILE.ifc...   exit 0 when every file reads without error.

#include <ifcpp/model/BuildingException.h>
#include <ifcpp/model/BuildingModel.h>
#include <ifcpp/model/BuildingObject.h>
#include <ifcpp/reader/ReaderSTEP.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Report {
  int errors = 0;
  int warnings = 0;

  static void onMessage(void* self, shared_ptr<StatusCallback::Message> m) {
    if (!m) return;
    auto& r = *static_cast<Report*>(self);
    const char* level = nullptr;
    switch (m->m_message_type) {
      case StatusCallback::MESSAGE_TYPE_ERROR:
        level = "error";
        ++r.errors;
        break;
      case StatusCallback::MESSAGE_TYPE_WARNING:
      case StatusCallback::MESSAGE_TYPE_MINOR_WARNING:
        level = "warning";
        ++r.warnings;
        break;
      default: return;  // progress and general messages
    }
    // IFC++ messages are wide; they are ASCII in practice
    const std::wstring& w = m->m_message_text;
    std::cout << "  " << level << ": " << std::string(w.begin(), w.end());
    if (m->m_entity) std::cout << " (#" << m->m_entity->m_entity_id << ")";
    std::cout << "\n";
  }
};

int check(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cout << path << ": cannot be opened\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();

  Report report;
  auto model = std::make_shared<BuildingModel>();
  auto reader = std::make_shared<ReaderSTEP>();
  model->setMessageCallBack(&report, &Report::onMessage);
  reader->setMessageCallBack(&report, &Report::onMessage);
  // loadModelFromFile sets a Windows locale name first and gives up on Linux: read the
  // text here instead.
  try {
    std::string content = text.str();
    reader->loadModelFromString(content, model);
  } catch (const std::exception& e) {
    std::cout << "  error: " << e.what() << "\n";
    ++report.errors;
  }
  const std::size_t entities = model->getMapIfcEntities().size();
  if (entities == 0) {
    std::cout << "  error: no entity read\n";
    ++report.errors;
  }
  if (!model->getIfcProject()) {
    std::cout << "  error: no IfcProject\n";
    ++report.errors;
  }
  std::cout << path << ": IFC++ read " << entities << " entities, " << report.errors << " errors, "
            << report.warnings << " warnings\n";
  return report.errors ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: ifcpp_check FILE.ifc...\n";
    return 2;
  }
  int failed = 0;
  for (int i = 1; i < argc; ++i) failed += check(argv[i]);
  return failed ? 1 : 0;
}
