// SPDX-License-Identifier: Apache-2.0
// Helpers for the software-stack tests: CDF text for packages and stacks, a
// temporary folder per test (also the output folder), and names made unique per
// test so that the process-wide catalogue, which only grows, never mixes the
// scenarios of two tests.
#ifndef RTPLAN_TESTS_STACKS_STACK_FIXTURE_H
#define RTPLAN_TESTS_STACKS_STACK_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/file_fixtures.h"
#include "catalogue/catalogue.h"
#include "interface/buffer_conventions.h"
#include "model/component.h"
#include "model/conflict_set.h"
#include "model/package.h"
#include "model/software_stack.h"
#include "resolve/install_planning.h"
#include "target/configuration.h"

namespace rtplan::stacks::testing {

// ---- CDF text --------------------------------------------------------------------------
// Names are written with "@" where the test's prefix goes ("@A" becomes "t3_A").

inline std::string Softpkg(const std::string& name, const std::string& version,
                           const std::string& impl = "", const std::string& title = "",
                           const std::string& attrs = "") {
    // All arguments go into the text as they are, so characters with a meaning in XML must already
    // be escaped. impl takes the elements inside IMPLEMENTATION, such as the results of Dep,
    // Codebase and Os joined together, and attrs takes complete attributes such as TYPE="HIDDEN".
    return "<SOFTPKG NAME=\"" + name + "\" VERSION=\"" + version + "\"" +
           (attrs.empty() ? "" : " " + attrs) + ">" +
           (title.empty() ? "" : "<TITLE>" + title + "</TITLE>") + "<IMPLEMENTATION>" + impl +
           "</IMPLEMENTATION></SOFTPKG>\n";
}

// The dependency has neither a TYPE nor a TITLE. A test that needs an exact bound has to write the
// element itself.
inline std::string Dep(const std::string& name, const std::string& version) {
    return "<DEPENDENCY><SOFTPKG NAME=\"" + name + "\" VERSION=\"" + version + "\"/></DEPENDENCY>";
}

inline std::string Codebase(const std::string& file, const std::string& target) {
    return "<CODEBASE FILENAME=\"" + file + "\" TARGET=\"" + target + "\"/>";
}

// Without a version the OSVERSION element is left out altogether, so the text names an OS but no
// version.
inline std::string Os(const std::string& name, const std::string& version = "") {
    if (version.empty()) return "<OS VALUE=\"" + name + "\"/>";
    return "<OS VALUE=\"" + name + "\"><OSVERSION VALUE=\"" + version + "\"/></OS>";
}

// A STACK element; a null name or title leaves NAME or TITLE out.
inline std::string Stack(const char* name, const char* title, const std::string& items,
                         const std::string& attrs = "", const std::string& extra = "") {
    // Only null leaves NAME or TITLE out; an empty string still writes it, with an empty value.
    // extra is placed before the items, which suits elements such as the result of Os.
    std::string text = "<STACK";
    if (name != nullptr) text += std::string(" NAME=\"") + name + "\"";
    if (!attrs.empty()) text += " " + attrs;
    text += ">";
    if (title != nullptr) text += std::string("<TITLE>") + title + "</TITLE>";
    return text + extra + items + "</STACK>\n";
}

// An empty kind or title leaves out its attribute, so a test can cover an item that does not state
// its TYPE.
inline std::string Item(const std::string& name, const std::string& version,
                        const std::string& kind = "", const std::string& title = "") {
    std::string text = "<STACKITEM NAME=\"" + name + "\" VERSION=\"" + version + "\"";
    if (!title.empty()) text += " TITLE=\"" + title + "\"";
    if (!kind.empty()) text += " TYPE=\"" + kind + "\"";
    return text + "/>";
}

using test_support::ReadBytes;

// ---- the fixture -----------------------------------------------------------------------

class StackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts over the whole process, so the first test gets t1_, the second t2_, and no two
        // tests in a run share a prefix.
        static int serial = 0;
        prefix_ = "t" + std::to_string(++serial) + "_";
        // mkdtemp needs a template ending in six X characters and writes the final name over them.
        // The string must therefore be writable, and folder_ is taken from it only afterwards.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rtplan-stacks-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // Set only now because the folder has no name before mkdtemp; a failed assertion above
        // leaves it empty.
        tmpdir_.emplace(folder_);
    }

    void TearDown() override {
        // Reset first, so that the temporary folder setting no longer refers to the folder when it
        // is deleted. The overload with an error code reports a failed deletion without throwing.
        tmpdir_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // text with every "@" replaced by this test's prefix.
    std::string P(std::string_view text) const {
        std::string out;
        for (char c : text) {
            if (c == '@') {
                out += prefix_;
            } else {
                out += c;
            }
        }
        return out;
    }

    // Writes a CDF file holding body (prefixed) and adds it to the catalogue;
    // returns the stacks it added, in file order.
    std::vector<model::SoftwareStack*> Add(const std::string& body) {
        catalogue::Catalogue& catalogue = catalogue::TheCatalogue();
        // The catalogue still holds the stacks of earlier tests, so the count before loading marks
        // where the new ones begin. With 4 stacks before and 6 after, those at index 4 and 5 are
        // returned.
        const std::size_t before = catalogue.stacks.size();
        const std::string path = folder_ + "/f" + std::to_string(++files_) + ".cdf";
        {
            // The inner block closes the stream, so the whole text is in the file before LoadFile
            // reads it.
            std::ofstream out(path, std::ios::binary);
            out << "<?xml version=\"1.0\"?>\n<?CDF VERSION=\"1.4\"?>\n<INSTALLATION>\n"
                << P(body) << "</INSTALLATION>\n";
        }
        EXPECT_EQ(catalogue.LoadFile(path), model::ResultCode::Success)
            << "fixture not loaded: " << P(body);
        std::vector<model::SoftwareStack*> added;
        for (std::size_t i = before; i < catalogue.stacks.size(); ++i) {
            added.push_back(&catalogue.stacks[i]);
        }
        return added;
    }

    // The catalogue package of that (prefixed) name and version.
    const model::Package* Pkg(std::string_view name, std::string_view version = "1.0") const {
        // The name is given with its "@", as in the CDF text. The version is compared as text, so
        // "1.0" does not find a package written as "1.0.0". A miss is recorded as a failure and
        // gives null, which the caller has to expect.
        const std::string wanted = P(name);
        for (const model::Package& package : catalogue::TheCatalogue().packages) {
            if (package.identity.name == wanted && package.identity.version.text() == version) {
                return &package;
            }
        }
        ADD_FAILURE() << "no package " << wanted << " " << version;
        return nullptr;
    }

    // Gives the first stack of the catalogue, which must therefore hold at least one.
    static model::SoftwareStack* EmptyStack() { return &catalogue::TheCatalogue().stacks.front(); }

    static bool Listed(const target::Configuration& configuration,
                       const model::SoftwareStack* stack) {
        // Compares addresses, so another stack with the same name or title does not count as
        // listed.
        return std::find(configuration.ListedStacks().begin(), configuration.ListedStacks().end(),
                         stack) != configuration.ListedStacks().end();
    }

    static std::unique_ptr<target::Configuration> NewConfig(const std::string& processor = "",
                                                            const std::string& osName = "",
                                                            const std::string& osVersion = "") {
        return std::make_unique<target::Configuration>(processor, osName, osVersion);
    }

    // Installs the named packages as a change would (links, files, actions).
    void InstallInto(target::Configuration& configuration, const std::vector<std::string>& names) {
        // Pkg is called without a version, so only packages of version 1.0 can be installed this
        // way. They are passed on in the order of names.
        model::PackageList packages;
        for (const std::string& name : names) packages.push_back(Pkg(name));
        model::ConflictSet conflicts;
        // Fatal only for this helper: it returns, but the calling test goes on unless it checks
        // for the failure.
        ASSERT_EQ(
            resolve::InstallPackages(catalogue::TheCatalogue(), configuration, packages, conflicts),
            model::ResultCode::Success);
    }

    // The pair-list text of a set, one line each (prefix shown as "@").
    std::string Lines(const model::ConflictSet& set) const {
        // An empty set gives an empty string, so a test for no conflicts can compare with "".
        std::string text;
        for (const model::ConflictEntry& entry : set)
            text += Unprefixed(interface::PairLine(entry)) + "\n";
        return text;
    }

    // "name version" of each package (prefix shown as "@").
    template <typename Range>
    std::vector<std::string> Names(const Range& items) const {
        // Takes ranges of pointers to anything with an identity, so package and component lists
        // both fit. IdentityNames does the same for plain identities held by value.
        std::vector<std::string> names;
        for (const auto* item : items) {
            names.push_back(Unprefixed(item->identity.name + " " + item->identity.version.text()));
        }
        return names;
    }

    std::vector<std::string> IdentityNames(const std::vector<model::Identity>& identities) const {
        std::vector<std::string> names;
        for (const model::Identity& identity : identities) {
            names.push_back(Unprefixed(identity.name + " " + identity.version.text()));
        }
        return names;
    }

    std::string Unprefixed(std::string text) const {
        // Turns t3_A back into @A, so expected texts do not depend on how many tests ran before.
        // The search goes on after the inserted "@", and the text is a copy, so the caller's
        // string stays as it was.
        for (std::size_t at = text.find(prefix_); at != std::string::npos;
             at = text.find(prefix_, at)) {
            text.replace(at, prefix_.size(), "@");
            ++at;
        }
        return text;
    }

    const std::string& folder() const { return folder_; }

private:
    std::string prefix_;
    std::string folder_;
    // Optional because it can be made only once SetUp has created the folder, and TearDown must
    // end it before the folder is deleted.
    std::optional<test_support::ScopedTmpdir> tmpdir_;
    // Numbers the CDF files of this test, so that several calls of Add write f1.cdf, f2.cdf and so
    // on instead of one file.
    int files_ = 0;
};

}  // namespace rtplan::stacks::testing

#endif  // RTPLAN_TESTS_STACKS_STACK_FIXTURE_H
