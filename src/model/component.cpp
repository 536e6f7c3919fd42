// Installed components: built from a package (dependency links and the INI
// files its MERGEINI entries name), from a bare identity, or from a base.
#include "model/component.h"

#include <string>

#include "formats/ini_data.h"
#include "formats/ini_entry.h"
#include "model/package.h"
#include "model/path_rules.h"
#include "platform/host_paths.h"

namespace rtplan::model {

Component::Component(const Package& package) : ComponentBase(package) {
    links.reserve(package.dependencies.size());
    for (const std::unique_ptr<BaseDependency>& dependency : package.dependencies) {
        if (dependency) {
            links.push_back(DependencyLink{dependency->Clone(), nullptr});
        }
    }
    for (const MergeIniFile& file : package.mergeIniFiles) {
        std::string fileName = ToHostPath(file.fileName);
        std::string source = IsAbsolutePath(fileName)
                                 ? fileName
                                 : package.folder + platform::kPathSeparator + fileName;
        // A file that cannot be read leaves the content empty; the component is
        // built all the same.
        formats::IniData content;
        (void)formats::LoadIniFile(content, source);
        // Each file gets a list of its own, so two files aimed at the same
        // target are both merged rather than the second replacing the first.
        formats::IniEntryList recorded;
        formats::RecordIni(recorded, file.target, content);
        formats::MergeIniLists(mergedIni, recorded);
    }
}

Component::Component(const Identity& identity)
    : ComponentBase(identity.name, identity.version.text(), Visibility::Visible, 0) {}

Component::Component(const ComponentBase& base) : ComponentBase(base) {}

Component::~Component() = default;

}  // namespace rtplan::model
