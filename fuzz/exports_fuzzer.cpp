// SPDX-License-Identifier: Apache-2.0
// Stateful fuzz target: the input is read as a sequence of export calls (configurations made,
// loaded and destroyed; installs, removals, changes, validations, stack listings and applies;
// listings and queries) over the fixed catalogue. Handles are picked from those handed out so
// far, stale ones (destroyed configurations, removed components), foreign ones (another kind,
// another configuration) and addresses the library never issued.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model_checks.h"
#include "rtplan.h"
#include "target/configuration.h"

namespace {

using rtplan::fuzz::Check;

// Turns the input bytes into a run of library calls and keeps a small model of what each call may
// do. Session draws an operation, picks its arguments from the handles it has collected, makes the
// call and compares the result with what it knows, chiefly whether the configuration is live.
// Handles that come back are stored and feed later picks, and the text of the last configuration
// file written can be loaded again. After each step all live configurations are checked for
// consistency. The session must end before the work folder is emptied, as its destructor still
// calls the library.
constexpr std::size_t kMaxLive = 3;
// Sizes the item, blocker and result arrays below. Counts drawn for those arrays must stay within
// it, or within twice it where the array is declared twice as long.
constexpr std::size_t kMaxArray = 6;

// Owns the configurations in live_ and destroys them at the end. The other handle lists are only
// addresses to pass back to the library, and they are not pruned during a session, which is what
// makes stale handles available. The data provider is held by reference and must outlive the
// session.
class Session {
public:
    explicit Session(FuzzedDataProvider& input) : in_(input) {}
    // A copy would destroy the same configurations a second time in its destructor.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ~Session() {
        for (RtConfiguration* configuration : live_) {
            Check(DestroyConfiguration(configuration) == RTPLAN_OK,
                  "a live configuration is destroyed");
        }
    }

    void Run() {
        // Each step takes at least one byte for its operation, so the loop ends. When the bytes
        // run out in the middle of a step, the remaining draws give the lowest value of their
        // range.
        while (in_.remaining_bytes() > 0) {
            Step();
            // All live configurations are checked, not just the one the step used, so a call that
            // damages a different configuration is noticed at that step.
            for (RtConfiguration* configuration : live_) {
                const std::string problem =
                    rtplan::fuzz::ModelProblem(rtplan::fuzz::ConfigurationOf(configuration));
                Check(problem.empty(), "every live configuration stays consistent", problem);
            }
        }
    }

private:
    // ---- choosing handles and buffers --------------------------------------------------

    bool IsLive(RtConfiguration* configuration) const {
        // Only addresses are compared, so stale, foreign and invented handles can be asked about
        // without being read. Should a new configuration receive the address of a destroyed one,
        // it counts as live again.
        return std::find(live_.begin(), live_.end(), configuration) != live_.end();
    }

    RtConfiguration* PickConfiguration() {
        // Seven of the ten values, 0 to 6, choose a live configuration, so most calls have a
        // chance to do real work. The other three give a destroyed one, an item passed as a
        // configuration, and null or an invented address.
        switch (in_.ConsumeIntegralInRange(0, 9)) {
            case 7:
                if (!dead_.empty())
                    return dead_[in_.ConsumeIntegralInRange<std::size_t>(0, dead_.size() - 1)];
                return nullptr;
            case 8:
                return reinterpret_cast<RtConfiguration*>(PickItem());
            case 9:
                // With bogus_ aligned to 16 bytes, element 1 has an odd address, so this handle is
                // misaligned as well as unknown to the library.
                return in_.ConsumeBool() ? nullptr : reinterpret_cast<RtConfiguration*>(&bogus_[1]);
            default:
                if (live_.empty()) return nullptr;
                return live_[in_.ConsumeIntegralInRange<std::size_t>(0, live_.size() - 1)];
        }
    }

    RtComponent* PickItem() {
        const auto& packages = rtplan::fuzz::FixedCataloguePackages();
        // Values 0 to 2 give a catalogue package, 3 to 5 a remembered handle, 6 a stack, 7 a
        // configuration, 8 an invented address and 9 null. An empty list gives null rather than
        // another kind, so size() - 1 is not computed for it.
        switch (in_.ConsumeIntegralInRange(0, 9)) {
            case 0:
            case 1:
            case 2:
                return packages[in_.ConsumeIntegralInRange<std::size_t>(0, packages.size() - 1)];
            case 3:
            case 4:
            case 5:
                if (components_.empty()) return nullptr;
                return components_[in_.ConsumeIntegralInRange<std::size_t>(0,
                                                                           components_.size() - 1)];
            case 6:
                if (stacks_.empty()) return nullptr;
                return reinterpret_cast<RtComponent*>(
                    stacks_[in_.ConsumeIntegralInRange<std::size_t>(0, stacks_.size() - 1)]);
            case 7:
                return reinterpret_cast<RtComponent*>(live_.empty() ? nullptr : live_.front());
            case 8:
                // The offsets run from 0 to 7 * 8 = 56, inside the 64 bytes, and are multiples of
                // 8. These addresses are aligned like real objects and point at readable zero
                // bytes.
                return reinterpret_cast<RtComponent*>(
                    &bogus_[in_.ConsumeIntegralInRange(0, 7) * 8]);
            default:
                return nullptr;
        }
    }

    RtStack* PickStack() {
        // Values 0 to 5 give a known stack and 6 a known section under the wrong type. When the
        // list needed is still empty, the choice falls through to the last line, as 7 does, and
        // gives null or an item.
        const unsigned choice = in_.ConsumeIntegralInRange(0, 7);
        if (choice < 6 && !stacks_.empty()) {
            return stacks_[in_.ConsumeIntegralInRange<std::size_t>(0, stacks_.size() - 1)];
        }
        if (choice == 6 && !sections_.empty()) return reinterpret_cast<RtStack*>(sections_.front());
        return in_.ConsumeBool() ? nullptr : reinterpret_cast<RtStack*>(PickItem());
    }

    // Up to kMaxArray picked items; the count passed may be smaller, 0 or negative.
    struct Items {
        // Entries past the filled ones stay null, so an export that reads them meets null and not
        // an indeterminate pointer.
        RtComponent* entries[kMaxArray] = {};
        int32_t count = 0;
        bool null = false;  // the array itself is passed as null
        // The pointer leads into this very object, so the Items must stay alive, and not be moved
        // elsewhere, for the duration of the call.
        RtComponent** pointer() { return null ? nullptr : entries; }
        // The entries the export reads: the first count ones, null ones skipped.
        int32_t used() const {
            if (null) return 0;
            // The count is raised to 0 first because entries + -1 would give a range that ends
            // before it starts. With three entries filled, one of them null, the result is 2.
            return static_cast<int32_t>(std::count_if(entries, entries + std::max(count, 0),
                                                      [](RtComponent* e) { return e != nullptr; }));
        }
    };

    Items PickItems() {
        Items items;
        const std::size_t filled = in_.ConsumeIntegralInRange<std::size_t>(0, kMaxArray);
        for (std::size_t i = 0; i < filled; ++i) items.entries[i] = PickItem();
        items.count = static_cast<int32_t>(filled);
        // The count and the null flag are drawn separately from the entries, so a negative count
        // with filled entries and a null array with a positive count both occur. When the input
        // has run out both draws give 0, which makes a null array with count -1.
        if (in_.ConsumeIntegralInRange(0, 15) == 0) items.count = -1;
        items.null = in_.ConsumeIntegralInRange(0, 7) == 0;
        return items;
    }

    int32_t PickSize() {
        // The list mixes no room, very little room, ample room and a negative size. Buffer accepts
        // each of them, including -1.
        static const int32_t kSizes[] = {0, 1, 2, 16, 128, 4096, -1};
        return kSizes[in_.ConsumeIntegralInRange<std::size_t>(
            0, sizeof(kSizes) / sizeof(kSizes[0]) - 1)];
    }

    // A caller buffer of size + 1 bytes (at least one), filled with a marker.
    std::vector<char> Buffer(int32_t size) {
        // The extra byte is where an export puts the NUL at buffer[size]: for size 16 the vector
        // has 17 bytes. Sizes 0 and -1 both give one byte, so data() still points at real storage.
        // The marker is not NUL, so a terminator found later must have been written by the call.
        return std::vector<char>(static_cast<std::size_t>(std::max(size, 0)) + 1, '~');
    }

    // ---- remembering handles handed out --------------------------------------------------

    void Remember(RtComponent* handle) {
        // Nulls are skipped so callers can pass whole null-filled arrays without knowing how many
        // entries were written. Duplicates are skipped so a handle that is returned often does not
        // crowd out the others in PickItem.
        if (handle != nullptr &&
            std::find(components_.begin(), components_.end(), handle) == components_.end()) {
            components_.push_back(handle);
        }
    }

    void RememberComponentsOf(RtConfiguration* configuration) {
        // A handle that is not live is dropped here without a call, as the count check below holds
        // only for live configurations.
        if (!IsLive(configuration)) return;
        RtComponent* listed[64];
        const int32_t n = ListComponents(configuration, listed, 64);
        Check(n >= 0 && n <= 64, "ListComponents of a live configuration returns a count");
        for (int32_t i = 0; i < n; ++i) Remember(listed[i]);
    }

    // Takes over a configuration just handed out; null, the result of a failed load, is ignored.
    // With three already live, a fourth is destroyed at once and joins dead_, which bounds the
    // memory used and adds to the supply of stale handles.
    void Adopt(RtConfiguration* configuration) {
        if (configuration == nullptr) return;
        if (live_.size() >= kMaxLive) {
            Check(DestroyConfiguration(configuration) == RTPLAN_OK,
                  "a new configuration is destroyed");
            dead_.push_back(configuration);
            return;
        }
        live_.push_back(configuration);
        RememberComponentsOf(configuration);
    }

    // After a change export: a successful one wrote output that must be sound; the
    // configuration file it wrote is kept for later loads.
    void AfterChange(RtConfiguration* configuration, int32_t result,
                     const std::vector<char>& script) {
        // For a handle that is not live the script is not looked at. RTPLAN_OK is let through
        // beside the refusal because a call with nothing to do succeeds.
        if (!IsLive(configuration)) {
            Check(result == RTPLAN_INVALID_ARGUMENTS || result == RTPLAN_OK,
                  "a change on a handle that is not live is refused");
            return;
        }
        // A call with nothing to do succeeds without output.
        if (result == RTPLAN_OK && script[0] != '\0') {
            const std::string path(script.data());
            const std::string problem = rtplan::fuzz::WrittenOutputProblem(configuration, path);
            Check(problem.empty(), "the written output is sound", problem);
            // Two reads are needed: the script names the configuration file, and that file holds
            // the text to keep. Both must come before the folder is emptied.
            const std::string source =
                rtplan::fuzz::ConfigurationSource(rtplan::fuzz::ReadWholeFile(path).value_or(""));
            lastWritten_ = rtplan::fuzz::ReadWholeFile(source).value_or("");
            rtplan::fuzz::EmptyWorkFolder();
        }
        // Runs after refused changes too; Remember drops what is already known, so a repeat costs
        // nothing but the search.
        RememberComponentsOf(configuration);
    }

    // ---- the operations ------------------------------------------------------------------

    // RTPLAN_FUZZ_TRACE set: each operation and the components of every live configuration
    // after it are printed, to turn an input into a plain sequence of calls.
    void Trace(unsigned operation) const {
        // The environment is read once, at the first operation of the process.
        static const bool enabled = std::getenv("RTPLAN_FUZZ_TRACE") != nullptr;
        if (!enabled) return;
        // The index is the operation number, so the order must match the cases of Dispatch, with
        // the last name standing for its default. Some names cover several exports, such as
        // Describe, which stands for three queries.
        static const char* const kNames[] = {"NewConfiguration",
                                             "LoadConfiguration",
                                             "DestroyConfiguration",
                                             "Install",
                                             "Uninstall",
                                             "Change",
                                             "Validate",
                                             "UninstallAll",
                                             "ListSoftwareStacks",
                                             "VerifySoftwareStack",
                                             "ApplySoftwareStack",
                                             "GetAddonInformation",
                                             "ListComponents",
                                             "Describe",
                                             "GetLinkedComponents",
                                             "FindLinkedComponents",
                                             "GetSections",
                                             "LoadINIData",
                                             "SetDeviceGroup",
                                             "ListINIFiles",
                                             "ListPackages",
                                             "GetSoftwareStackInfo",
                                             "ErrorLookup"};
        std::fprintf(stderr, "%s\n", kNames[operation]);
        for (RtConfiguration* configuration : live_) {
            std::fprintf(stderr, "  configuration %p:", static_cast<void*>(configuration));
            for (const auto& component : rtplan::fuzz::ConfigurationOf(configuration).Installed()) {
                std::fprintf(stderr, " %s %s", component->identity.name.c_str(),
                             component->identity.version.text().c_str());
            }
            std::fprintf(stderr, "\n");
        }
    }

    void Step() {
        // The upper bound must equal the highest operation Dispatch and kNames know. With a larger
        // one, Trace would read past the end of the names.
        const unsigned operation = in_.ConsumeIntegralInRange(0, 22);
        Dispatch(operation);
        // Tracing comes after the call, so the components printed are those the operation left. If
        // an operation crashes, its own name has not been printed and the last one shown is its
        // predecessor.
        Trace(operation);
    }

    // The numbers are part of the meaning of an input. Inserting a case in the middle changes what
    // existing inputs do, so a new operation is best added at the end, with the range in Step and
    // the names in Trace extended to match.
    void Dispatch(unsigned operation) {
        switch (operation) {
            case 0:
                NewOne();
                break;
            case 1:
                LoadOne();
                break;
            case 2:
                DestroyOne();
                break;
            case 3:
                InstallSome();
                break;
            case 4:
                UninstallSome();
                break;
            case 5:
                ChangeSome();
                break;
            case 6:
                ValidateSome();
                break;
            case 7:
                UninstallEverything();
                break;
            case 8:
                ListStacks();
                break;
            case 9:
                VerifyStack();
                break;
            case 10:
                ApplyStack();
                break;
            case 11:
                AddonInformation();
                break;
            case 12:
                // The listing has no wrapper of its own: the helper makes the call, checks the
                // count and stores the handles.
                RememberComponentsOf(PickConfiguration());
                break;
            case 13:
                DescribeItem();
                break;
            case 14:
                LinkedItems();
                break;
            case 15:
                FindLinked();
                break;
            case 16:
                Sections();
                break;
            case 17:
                IniData();
                break;
            case 18:
                DeviceGroup();
                break;
            case 19:
                IniFileNames();
                break;
            case 20:
                PackageListing();
                break;
            case 21:
                StackInfo();
                break;
            default:
                ErrorText();
                break;
        }
    }

    const rtplan::fuzz::TargetKind& PickTarget() {
        return rtplan::fuzz::kTargets[in_.ConsumeIntegralInRange<std::size_t>(
            0, rtplan::fuzz::kTargetCount - 1)];
    }

    void NewOne() {
        const rtplan::fuzz::TargetKind& target = PickTarget();
        RtConfiguration* made = NewConfiguration(target.processor, target.osName, target.osVersion);
        Check(made != nullptr, "NewConfiguration makes a configuration");
        Adopt(made);
    }

    void LoadOne() {
        const rtplan::fuzz::TargetKind& target = PickTarget();
        // The bool is drawn before lastWritten_ is tested, so the same byte is used up whether or
        // not a written file exists. Until a change has produced one, the text comes from the
        // input.
        const bool written = in_.ConsumeBool() && !lastWritten_.empty();
        const std::string text = written ? lastWritten_ : in_.ConsumeRandomLengthString(512);
        const std::string path = rtplan::fuzz::WriteWorkFile("load.cdf", text);
        const int32_t reset = in_.ConsumeBool() ? 1 : 0;
        RtConfiguration* loaded = nullptr;
        const int32_t result = LoadConfiguration(path.c_str(), target.processor, target.osName,
                                                 target.osVersion, reset, &loaded);
        // Checked in both directions: success without a handle is as wrong as a failure that hands
        // one out.
        Check((result == RTPLAN_OK) == (loaded != nullptr),
              "a load hands out a configuration exactly on success");
        if (reset != 0) Check(result == RTPLAN_OK, "a load with reset succeeds");
        // The target was drawn afresh and need not be the one the file was written for, yet the
        // load must succeed all the same.
        if (written) Check(result == RTPLAN_OK, "a configuration file the library wrote loads");
        Adopt(loaded);
    }

    void DestroyOne() {
        RtConfiguration* configuration = PickConfiguration();
        // Liveness is read before the call because it decides the expected result: RTPLAN_OK for a
        // live handle, RTPLAN_INVALID_ARGUMENTS for a stale, foreign, invented or null one.
        const bool live = IsLive(configuration);
        const int32_t result = DestroyConfiguration(configuration);
        Check(result == (live ? RTPLAN_OK : RTPLAN_INVALID_ARGUMENTS),
              "DestroyConfiguration accepts only live handles");
        if (live) {
            // The handle must leave live_ here, or the per-step check would use it again and the
            // destructor would destroy it a second time.
            live_.erase(std::find(live_.begin(), live_.end(), configuration));
            dead_.push_back(configuration);
        }
    }

    // Makes the validation and then the install with the same arguments, so the two answers can be
    // compared. This makes sense only if the validation leaves the configuration alone, which the
    // fingerprints taken around it confirm. No fingerprint is taken of a handle that is not live.
    void InstallSome() {
        RtConfiguration* configuration = PickConfiguration();
        Items packages = PickItems();
        const int32_t scriptSize = PickSize();
        const int32_t problemsSize = PickSize();
        std::vector<char> script = Buffer(scriptSize);
        std::vector<char> problems = Buffer(problemsSize);
        const bool live = IsLive(configuration);
        const std::string before =
            live ? rtplan::fuzz::Fingerprint(configuration, false) : std::string();
        const int32_t validated = ValidateInstall(configuration, packages.pointer(), packages.count,
                                                  problems.data(), problemsSize);
        if (live) {
            Check(rtplan::fuzz::Fingerprint(configuration, false) == before,
                  "ValidateInstall changes nothing");
        }
        // Replaces the marker with zeros because AfterChange takes a first byte other than NUL as
        // the start of a path.
        std::fill(script.begin(), script.end(), '\0');
        const int32_t result = Install(configuration, packages.pointer(), packages.count,
                                       script.data(), scriptSize, problems.data(), problemsSize);
        // The results are compared only where the validation can speak for the install. A count of
        // 0 is a call with nothing to do, and a negative script size concerns an argument the
        // validation does not have. A count of -1 is still compared.
        if (live && packages.count != 0 && scriptSize >= 0) {
            // Install checks duplicates, hardware and OS names that the validation leaves out.
            if (validated == RTPLAN_OK) {
                Check(result == RTPLAN_OK || result == RTPLAN_BUFFER_OVERFLOW ||
                          result == RTPLAN_DUPLICATE_COMPONENT || result == RTPLAN_WRONG_DEVICE ||
                          result == RTPLAN_WRONG_OS || result == RTPLAN_INVALID_ARGUMENTS,
                      "an install the validation accepts is carried out");
            } else {
                // Only the fact of refusal has to agree here; the code may differ from the
                // validation's.
                Check(result < 0 && result != RTPLAN_BUFFER_OVERFLOW,
                      "an install the validation refuses is refused");
            }
            // Overflow is left out although it is negative: it concerns the size of the output
            // buffer, and the configuration may have changed by then.
            if (result < 0 && result != RTPLAN_BUFFER_OVERFLOW) {
                Check(rtplan::fuzz::Fingerprint(configuration, false) == before,
                      "a refused install changes nothing");
            }
        }
        AfterChange(configuration, result, script);
    }

    void UninstallSome() {
        RtConfiguration* configuration = PickConfiguration();
        Items components = PickItems();
        const int32_t scriptSize = PickSize();
        std::vector<char> script = Buffer(scriptSize);
        RtComponent* blockers[kMaxArray] = {};
        // The count can be negative or 0 but not more than the array holds, so the library is
        // never told of room that does not exist.
        const int32_t blockerCount = in_.ConsumeIntegralInRange<int32_t>(-1, kMaxArray);
        const bool live = IsLive(configuration);
        const std::string before =
            live ? rtplan::fuzz::Fingerprint(configuration, false) : std::string();
        const int32_t validated = ValidateUnInstall(configuration, components.pointer(),
                                                    components.count, blockers, blockerCount);
        if (live) {
            Check(rtplan::fuzz::Fingerprint(configuration, false) == before,
                  "ValidateUnInstall changes nothing");
        }
        std::fill(script.begin(), script.end(), '\0');
        const int32_t result = Uninstall(configuration, components.pointer(), components.count,
                                         script.data(), scriptSize, blockers, blockerCount);
        if (live && components.count != 0 && scriptSize >= 0) {
            // Stricter than for an install: the two codes must be equal. The one exception is
            // overflow, which only the uninstall can give, as the validation has no script buffer.
            // With a script size of 1, for instance, a validated removal may end in overflow.
            Check(
                validated == result || (validated == RTPLAN_OK && result == RTPLAN_BUFFER_OVERFLOW),
                "an uninstall gives the validation's result");
            if (result < 0 && result != RTPLAN_BUFFER_OVERFLOW) {
                Check(rtplan::fuzz::Fingerprint(configuration, false) == before,
                      "a refused uninstall changes nothing");
            }
        }
        // The array started out null, so entries the calls did not fill are skipped.
        for (RtComponent* blocker : blockers) Remember(blocker);
        AfterChange(configuration, result, script);
    }

    // Follows the same pattern as InstallSome and UninstallSome, with removals and installs in one
    // call. How closely the change must agree with the validation depends on whether the request
    // really removes something.
    void ChangeSome() {
        RtConfiguration* configuration = PickConfiguration();
        Items removals = PickItems();
        Items installs = PickItems();
        RtComponent* blockers[2 * kMaxArray] = {};
        const int32_t blockerCount = in_.ConsumeIntegralInRange<int32_t>(-1, 2 * kMaxArray);
        const int32_t problemsSize = PickSize();
        const int32_t scriptSize = PickSize();
        std::vector<char> problems = Buffer(problemsSize);
        std::vector<char> script = Buffer(scriptSize);
        const bool live = IsLive(configuration);
        const std::string before =
            live ? rtplan::fuzz::Fingerprint(configuration, false) : std::string();
        const int32_t validated =
            ValidateChange(configuration, removals.pointer(), removals.count, installs.pointer(),
                           installs.count, blockers, blockerCount, problems.data(), problemsSize);
        if (live) {
            Check(rtplan::fuzz::Fingerprint(configuration, false) == before,
                  "ValidateChange changes nothing");
        }
        std::fill(script.begin(), script.end(), '\0');
        const int32_t result = Change(configuration, removals.pointer(), removals.count,
                                      installs.pointer(), installs.count, blockers, blockerCount,
                                      problems.data(), problemsSize, script.data(), scriptSize);
        // One non-zero count is enough for the comparison; with both at 0 there is nothing to do.
        if (live && scriptSize >= 0 && (removals.count != 0 || installs.count != 0)) {
            // Only installs (the removal entries all null): the change checks duplicates,
            // hardware and OS names that the validation leaves out.
            const bool installOnly = removals.used() == 0 && installs.used() > 0;
            if (validated == RTPLAN_OK) {
                Check(result == RTPLAN_OK || result == RTPLAN_BUFFER_OVERFLOW ||
                          result == RTPLAN_INVALID_ARGUMENTS ||
                          (installOnly &&
                           (result == RTPLAN_DUPLICATE_COMPONENT || result == RTPLAN_WRONG_DEVICE ||
                            result == RTPLAN_WRONG_OS)),
                      "a change the validation accepts is carried out");
            } else {
                Check(result < 0 && result != RTPLAN_BUFFER_OVERFLOW,
                      "a change the validation refuses is refused");
                // With removals in the request the refusal codes must be equal. A request of
                // installs only may be refused for a reason the validation does not look at, so
                // its code may differ.
                if (!installOnly)
                    Check(result == validated, "a refused change gives the validation's code");
            }
            if (result < 0 && result != RTPLAN_BUFFER_OVERFLOW) {
                Check(rtplan::fuzz::Fingerprint(configuration, false) == before,
                      "a refused change changes nothing");
            }
        }
        for (RtComponent* blocker : blockers) Remember(blocker);
        AfterChange(configuration, result, script);
    }

    // Makes one validation with no change after it, so validations also occur between unrelated
    // operations. The results are ignored; what counts is that the fingerprint stays the same.
    void ValidateSome() {
        RtConfiguration* configuration = PickConfiguration();
        Items items = PickItems();
        const int32_t size = PickSize();
        std::vector<char> problems = Buffer(size);
        const bool live = IsLive(configuration);
        const std::string before =
            live ? rtplan::fuzz::Fingerprint(configuration, true) : std::string();
        RtComponent* blockers[kMaxArray] = {};
        if (in_.ConsumeBool()) {
            ValidateInstall(configuration, items.pointer(), items.count, problems.data(), size);
        } else {
            ValidateUnInstall(configuration, items.pointer(), items.count, blockers, kMaxArray);
        }
        if (live)
            Check(rtplan::fuzz::Fingerprint(configuration, true) == before,
                  "a validation changes nothing");
    }

    void UninstallEverything() {
        RtConfiguration* configuration = PickConfiguration();
        const int32_t scriptSize = PickSize();
        // Zeroed from the start instead of using Buffer, as there is no earlier call whose output
        // would have to be cleared before AfterChange reads it.
        std::vector<char> script(static_cast<std::size_t>(std::max(scriptSize, 0)) + 1, '\0');
        const int32_t result = UninstallAll(configuration, script.data(), scriptSize);
        if (IsLive(configuration) && scriptSize >= 0) {
            // Both codes must leave the configuration empty, as the next check demands. Overflow
            // here means that the removal took place but its output did not fit the script buffer.
            Check(result == RTPLAN_OK || result == RTPLAN_BUFFER_OVERFLOW, "UninstallAll succeeds");
            RtComponent* left[1];
            // Room for one handle is enough, since the check needs only to tell an empty
            // configuration from any other.
            Check(ListComponents(configuration, left, 1) == 0, "UninstallAll leaves no component");
        }
        AfterChange(configuration, result, script);
    }

    void ListStacks() {
        RtConfiguration* configuration = PickConfiguration();
        // An address the library cannot have issued serves as the start value. If it is still
        // there after the call, nothing was stored, which is different from null.
        RtStack* current = reinterpret_cast<RtStack*>(&bogus_[2]);
        RtStack* listed[16];
        const int32_t count = in_.ConsumeIntegralInRange<int32_t>(-1, 16);
        const int32_t n = ListSoftwareStacks(
            configuration, in_.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : &current,
            count == 0 ? nullptr : listed, count, in_.ConsumeBool() ? 1 : 0);
        Check(n <= 16, "ListSoftwareStacks returns at most count stacks");
        // An error code is negative and leaves the loop empty, so the uninitialised entries of
        // listed are not read.
        for (int32_t i = 0; i < n; ++i) {
            if (std::find(stacks_.begin(), stacks_.end(), listed[i]) == stacks_.end())
                stacks_.push_back(listed[i]);
        }
        // The start value must not enter stacks_, or PickStack would offer an invented address as
        // a stack that had been handed out.
        if (n >= 0 && current != nullptr && current != reinterpret_cast<RtStack*>(&bogus_[2]) &&
            std::find(stacks_.begin(), stacks_.end(), current) == stacks_.end()) {
            stacks_.push_back(current);
        }
    }

    void VerifyStack() {
        RtConfiguration* configuration = PickConfiguration();
        RtStack* stack = PickStack();
        Items addons = PickItems();
        RtComponent* first[kMaxArray] = {};
        RtComponent* second[kMaxArray] = {};
        const int32_t size = PickSize();
        std::vector<char> problems = Buffer(size);
        const bool live = IsLive(configuration);
        const std::string before =
            live ? rtplan::fuzz::Fingerprint(configuration, true) : std::string();
        // The addons are drawn before this choice, so both variants use the input up to here in
        // the same way. The results are not compared with a later apply.
        if (in_.ConsumeBool()) {
            VerifySoftwareStackWithAddons(configuration, stack, first, kMaxArray, second, kMaxArray,
                                          addons.pointer(), addons.count, problems.data(), size);
        } else {
            VerifySoftwareStack(configuration, stack, first, kMaxArray, second, kMaxArray,
                                problems.data(), size);
        }
        if (live)
            Check(rtplan::fuzz::Fingerprint(configuration, true) == before,
                  "a stack verification changes nothing");
        // Entries the call left alone are still null and are skipped.
        for (RtComponent* handle : first) Remember(handle);
    }

    // Has no validation to compare with, so the checks lie in AfterChange, which examines the
    // output of a success, and in Run, which checks the model after every step.
    void ApplyStack() {
        RtConfiguration* configuration = PickConfiguration();
        RtStack* stack = PickStack();
        Items addons = PickItems();
        const int32_t problemsSize = PickSize();
        const int32_t scriptSize = PickSize();
        std::vector<char> problems = Buffer(problemsSize);
        // Zeroed for AfterChange, for the same reason as in UninstallEverything.
        std::vector<char> script(static_cast<std::size_t>(std::max(scriptSize, 0)) + 1, '\0');
        const int32_t result = in_.ConsumeBool()
                                   ? ApplySoftwareStackWithAddons(
                                         configuration, stack, addons.pointer(), addons.count,
                                         problems.data(), problemsSize, script.data(), scriptSize)
                                   : ApplySoftwareStack(configuration, stack, problems.data(),
                                                        problemsSize, script.data(), scriptSize);
        AfterChange(configuration, result, script);
    }

    void AddonInformation() {
        RtConfiguration* configuration = PickConfiguration();
        RtStack* stack = PickStack();
        RtComponent* addons[kMaxArray] = {};
        const int32_t size1 = PickSize();
        const int32_t size2 = PickSize();
        std::vector<char> text1 = Buffer(size1);
        std::vector<char> text2 = Buffer(size2);
        const int32_t n = GetAddonInformation(configuration, stack, addons,
                                              in_.ConsumeIntegralInRange<int32_t>(-1, kMaxArray),
                                              text1.data(), size1, text2.data(), size2);
        // No negative result other than -1 is accepted, so a different error code would fail this
        // check.
        Check(n >= -1, "GetAddonInformation returns a count or -1");
    }

    void DescribeItem() {
        RtComponent* item = PickItem();
        const int32_t size = PickSize();
        std::vector<char> text = Buffer(size);
        int32_t result = 0;
        switch (in_.ConsumeIntegralInRange(0, 2)) {
            case 0:
                result = GetComponentInfo(item, text.data(), size);
                break;
            case 1:
                result = ListDependencies(item, text.data(), size);
                break;
            default:
                result = GetFeatures(item, text.data(), size);
                break;
        }
        // Other error codes promise nothing about the buffer, and size 0 is not checked. For size
        // 16 the vector has 17 bytes and text[16] starts as '~', so finding NUL there shows that
        // the call wrote it.
        if (size > 0 && (result >= 0 || result == RTPLAN_BUFFER_OVERFLOW)) {
            Check(text[static_cast<std::size_t>(size)] == '\0',
                  "padded text ends in NUL at buffer[size]");
        }
    }

    void LinkedItems() {
        RtComponent* item = PickItem();
        RtComponent* results[kMaxArray];
        static const char* const kProcessors[] = {nullptr, "", "PPC", "arm"};
        const int32_t count = in_.ConsumeIntegralInRange<int32_t>(-1, kMaxArray);
        // The direction runs from -1 to 3, one step beyond each end of the 0 to 2 that the CDF
        // fuzz target uses. A count of 0 goes with a null array.
        const int32_t n = GetLinkedComponents(item, in_.ConsumeIntegralInRange(-1, 3),
                                              kProcessors[in_.ConsumeIntegralInRange(0, 3)],
                                              count == 0 ? nullptr : results, count);
        // The results array is not initialised, so the count must be within bounds before the loop
        // below reads its first n entries.
        Check(n <= static_cast<int32_t>(kMaxArray),
              "GetLinkedComponents returns at most count handles");
        for (int32_t i = 0; i < n; ++i) Remember(results[i]);
    }

    // Passes two arrays that already hold picked items. Up to six of the twelve slots are filled
    // while the count may reach twelve, so the library also meets null entries inside the range it
    // is told to read.
    void FindLinked() {
        RtComponent* item = PickItem();
        RtConfiguration* configuration = PickConfiguration();
        RtComponent* packages[2 * kMaxArray] = {};
        RtComponent* components[2 * kMaxArray] = {};
        const std::size_t packageFill = in_.ConsumeIntegralInRange<std::size_t>(0, kMaxArray);
        for (std::size_t i = 0; i < packageFill; ++i) packages[i] = PickItem();
        const std::size_t componentFill = in_.ConsumeIntegralInRange<std::size_t>(0, kMaxArray);
        for (std::size_t i = 0; i < componentFill; ++i) components[i] = PickItem();
        const int32_t packageCount = in_.ConsumeIntegralInRange<int32_t>(-1, 2 * kMaxArray);
        const int32_t componentCount = in_.ConsumeIntegralInRange<int32_t>(-1, 2 * kMaxArray);
        const bool live = IsLive(configuration);
        const std::string before =
            live ? rtplan::fuzz::Fingerprint(configuration, true) : std::string();
        FindLinkedComponents(item, configuration, in_.ConsumeIntegral<unsigned>(), packages,
                             packageCount, components, componentCount);
        if (live)
            Check(rtplan::fuzz::Fingerprint(configuration, true) == before,
                  "FindLinkedComponents changes nothing");
        // What is remembered is whatever the array holds after the call, including picked items
        // still in it. So components_ can come to hold packages, stacks or invented addresses, and
        // must not be taken as a list of real components.
        for (RtComponent* handle : components) Remember(handle);
    }

    void Sections() {
        // Half of the draws pass null on purpose; PickConfiguration can add more nulls and handles
        // that are not live.
        RtConfiguration* configuration = in_.ConsumeBool() ? nullptr : PickConfiguration();
        RtSection* results[kMaxArray];
        const int32_t count = in_.ConsumeIntegralInRange<int32_t>(-1, kMaxArray);
        const int32_t n = GetSections(configuration, count == 0 ? nullptr : results, count);
        Check(n <= static_cast<int32_t>(kMaxArray), "GetSections returns at most count handles");
        for (int32_t i = 0; i < n; ++i) {
            if (std::find(sections_.begin(), sections_.end(), results[i]) == sections_.end())
                sections_.push_back(results[i]);
        }
        // Waits until a section has been handed out at some point in the session, then queries a
        // known one or an item under the wrong type.
        if (!sections_.empty()) {
            const int32_t size = PickSize();
            std::vector<char> text = Buffer(size);
            RtSection* section =
                in_.ConsumeBool()
                    ? sections_[in_.ConsumeIntegralInRange<std::size_t>(0, sections_.size() - 1)]
                    : reinterpret_cast<RtSection*>(PickItem());
            GetSectionInfo(section, text.data(), size);
        }
    }

    void IniData() {
        RtConfiguration* configuration = PickConfiguration();
        static const char* const kNames[] = {
            "/vtx-rt.ini", "c:\\web.ini", "VTX-RT.INI", "/a\tb.ini", "", nullptr};
        // Values 0 to 5 index the table, whose last entry is null, and 6 takes the name from the
        // input. That name is passed as a C string, so it ends at its first NUL byte.
        const unsigned choice = in_.ConsumeIntegralInRange(0, 6);
        const std::string own = in_.ConsumeRandomLengthString(32);
        const char* name = choice < 6 ? kNames[choice] : own.c_str();
        const std::string text = in_.ConsumeRandomLengthString(256);
        // The result is not checked. Run then checks the model, so text that cannot be read as INI
        // data must still leave the configuration consistent.
        LoadINIData(configuration, name,
                    in_.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : text.c_str());
    }

    void DeviceGroup() {
        static const char* const kGroups[] = {"", "CRIO", "crio", "other", nullptr};
        // The values differ in case, and one is null; the bound 4 is the index of that null and
        // must grow with the table.
        SetDeviceGroup(PickConfiguration(), kGroups[in_.ConsumeIntegralInRange(0, 4)]);
    }

    void IniFileNames() {
        Items items = PickItems();
        const int32_t size = PickSize();
        std::vector<char> text = Buffer(size);
        ListINIFiles(items.pointer(), items.count,
                     in_.ConsumeIntegralInRange(0, 7) == 0 ? nullptr : text.data(), size);
    }

    void PackageListing() {
        // Processor, group and operating system all draw from this one list, so values often land
        // in the wrong role, such as a processor name passed as the system.
        static const char* const kValues[] = {"", "PPC", "arm", "CRIO", "RTOS", "linux", nullptr};
        RtComponent* results[64];
        const int32_t count = in_.ConsumeIntegralInRange<int32_t>(-1, 64);
        const char* processor = kValues[in_.ConsumeIntegralInRange(0, 6)];
        const char* os = kValues[in_.ConsumeIntegralInRange(0, 6)];
        int32_t n;
        if (in_.ConsumeBool()) {
            n = ListPackages(processor, os, count == 0 ? nullptr : results, count);
        } else {
            n = ListPackagesWGroup(processor, kValues[in_.ConsumeIntegralInRange(0, 6)], os,
                                   count == 0 ? nullptr : results, count);
        }
        Check(n <= 64, "a package listing returns at most count handles");
    }

    void StackInfo() {
        const int32_t size = PickSize();
        std::vector<char> text = Buffer(size);
        GetSoftwareStackInfo(PickStack(), text.data(), size);
    }

    void ErrorText() {
        // The range runs past zero into positive numbers, so codes that are not errors are looked
        // up as well.
        const int32_t code = in_.ConsumeIntegralInRange<int32_t>(-20, 2);
        const int32_t size = PickSize();
        std::vector<char> text = Buffer(size);
        ErrorLookup(code, in_.ConsumeBool() ? nullptr : text.data(), size);
    }

    FuzzedDataProvider& in_;
    // Holds at most kMaxLive entries, each to be destroyed exactly once, by DestroyOne or by the
    // destructor.
    std::vector<RtConfiguration*> live_;
    // Kept only as addresses to pass in again; nothing here reads through them.
    std::vector<RtConfiguration*> dead_;
    std::vector<RtComponent*> components_;
    std::vector<RtStack*> stacks_;
    std::vector<RtSection*> sections_;
    // The text itself and not a path, because the work folder is emptied after each change that
    // wrote output. Empty means that there is nothing to load again.
    std::string lastWritten_;
    // Lies inside the session, so the addresses are readable memory that the library did not hand
    // out, and they stay valid while any list still holds one.
    alignas(16) char bogus_[64] = {};
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rtplan::fuzz::SetUpProcess();
    // Called for its effect: the fixed packages are in place before the first input, and PickItem
    // relies on the list not being empty.
    rtplan::fuzz::FixedCataloguePackages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    {
        // The inner block ends the session, and with it the remaining configurations, before the
        // work folder is emptied and while the data provider still exists.
        Session session(input);
        session.Run();
    }
    rtplan::fuzz::EmptyWorkFolder();
    return 0;
}
