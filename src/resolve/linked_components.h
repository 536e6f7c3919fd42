// SPDX-License-Identifier: Apache-2.0
// Linked components: which catalogue packages and installed components hang together
// with one package or component, directly or within a selection the caller is making.
#ifndef RTPLAN_RESOLVE_LINKED_COMPONENTS_H
#define RTPLAN_RESOLVE_LINKED_COMPONENTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/component.h"
#include "model/component_base.h"
#include "model/identity.h"
#include "model/package.h"
#include "model/result_code.h"

namespace rtplan::catalogue {
class Catalogue;
}

namespace rtplan::target {
class Configuration;
}

namespace rtplan::resolve {

// The flag bits of FindLinkedComponents.
inline constexpr unsigned int kLinkRequirements =
    1;  // set: what the item needs; clear: what needs it
inline constexpr unsigned int kLinkVisibleOnly = 2;  // leave out what is not Visible
inline constexpr unsigned int kLinkAll = 4;          // follow the links of everything reached

// The direct links of one item, at most count of them in results (cleared first), in
// the order they are found. Returns Success, InvalidArguments or BufferOverflow (what
// was written before the overflow stays in results).
//
// For an installed component: direction <= 0 gives the components its resolved links
// point to, direction > 0 its dependents; BufferOverflow when count is below the number
// of links (resolved or not) or dependents.
//
// For a catalogue package: processor (empty: the package's own processor text) must,
// when given, be 4 characters long and accepted by the package. direction <= 0 gives,
// for each dependency in order, all catalogue candidates (best first) on a target with
// that processor (now required to be empty or 4 characters long) and the operating
// system "Nimbus" without a version; a dependency whose candidates do not all fit gives
// BufferOverflow. direction > 0 gives, in catalogue order, the packages whose processor
// and OS lists overlap and whose first dependency of the package's name accepts it.
//
// Any other kind of item gives Success and no results.
model::ResultCode GetLinkedComponents(const catalogue::Catalogue& catalogue,
                                      const model::ComponentBase& item, int32_t direction,
                                      std::string_view processor,
                                      std::vector<const model::ComponentBase*>& results,
                                      int32_t count);

// The selection a caller is working on, read from its two input arrays: packages about
// to be installed and installed components (of the configuration) about to be removed.
struct LinkedSelection {
    std::vector<const model::Package*> packages;
    std::vector<model::Component*> components;
};

// What FindLinkedComponents found: at most packageCount packages and componentCount
// components, in the order they are to be written.
struct LinkedFindings {
    std::vector<const model::Package*> packages;
    std::vector<const model::Component*> components;
    std::size_t Total() const { return packages.size() + components.size(); }
};

// Answers, within the selection and against the configuration, what hangs together
// with item (a catalogue package or a component of configuration):
// - a component, requirements clear: the selected packages whose resolution gets worse
//   without the component (resolved once with its name hidden, once with it), and the
//   components that depend on it (LinkedWalk); requirements set: only LinkedWalk over
//   what it needs;
// - a package the configuration's hardware accepts, requirements set: what its
//   resolution brings along (Visible packages may be chosen, the selected components
//   treated as gone), installed components of equal version reported instead of their
//   packages, then the installed components named in the resolution's problems;
// - a package, requirements clear: the selected packages that fail, directly or through
//   others that fail, once the package (and its installed component) is gone, and the
//   components that depend on its installed component.
// Selected packages that the configuration's hardware or OS name rejects are ignored.
// Names hidden during the work are restored on every way out, exceptions included;
// the configuration and the catalogue are otherwise unchanged.
LinkedFindings FindLinkedComponents(const catalogue::Catalogue& catalogue,
                                    const model::ComponentBase& item,
                                    target::Configuration& configuration, unsigned int flags,
                                    const LinkedSelection& selection, std::size_t packageCount,
                                    std::size_t componentCount);

// The installed components reached from start, breadth first, each once (start itself
// left out): through resolved links (requirements) or dependents (otherwise). With
// visibleOnly, components that are not Visible are then removed.
//
// With `all` clear only the direct neighbours of start are produced (its resolved links,
// or its dependents). The other reading, following only the first link of every
// component reached, yields a chain that depends on the accidental order of the
// dependencies and leaves out direct neighbours that are plainly linked; the direct
// neighbours are what a caller that did not ask for all links can use. With `all` set
// the walk follows every link of every component reached.
std::vector<const model::Component*> LinkedWalk(const model::Component& start, bool requirements,
                                                bool all, bool visibleOnly);

// True when list or text is empty, or some part of list split at "," (an empty part
// included) occurs in text as a substring.
bool ProcessorListsOverlap(std::string_view list, std::string_view text);

// True when a or b has no entries, or some entry name of a equals one of b ignoring case.
bool OsListsOverlap(const std::vector<model::Identity>& a, const std::vector<model::Identity>& b);

// Hides the names of installed components while a question is tested: each hidden
// component's name is the null GUID text until the guard restores it, which it does on
// destruction at the latest (so on every way out of the caller, exceptions included).
// A component hidden twice keeps its own name saved once.
class HiddenNames {
public:
    HiddenNames() = default;
    HiddenNames(const HiddenNames&) = delete;
    HiddenNames& operator=(const HiddenNames&) = delete;
    ~HiddenNames() { Restore(); }

    void Hide(model::Component& component);
    // Puts every saved name back (in reverse order of hiding); the guard is then empty.
    void Restore() noexcept;

private:
    std::vector<std::pair<model::Component*, std::string>> saved_;
};

}  // namespace rtplan::resolve

#endif  // RTPLAN_RESOLVE_LINKED_COMPONENTS_H
