/*
 * Finds files and the information dictionary of an application package directory. The main package
 * is made lazily under a mutex, from the path given to setMainBundlePath, an environment variable,
 * or the executable's folder. Replacing it affects later callers only, since earlier ones keep
 * their shared pointer. Resource lookups are kept inside the package by comparing resolved paths,
 * and Info.plist is read once per object and then served from memory.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/ProblemReport.h"
#include "platform/foundation/PropertyList.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace fnd {

namespace {

struct MainState {
    std::mutex mutex;
    std::shared_ptr<Bundle> bundle;
};

// Never destroyed: threads may still ask for the main bundle while the process exits.
MainState& mainState() {
    static auto* state = new MainState;
    return *state;
}

// /proc/self/exe is the Linux link to the running program; if it cannot be read, the relative
// "Resources" is used and later made absolute against the working directory.
std::string defaultMainPath() {
    if (const char* p = std::getenv("ORVI_BUNDLE"); p && *p)
        return p;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "Resources";
    return (exe.parent_path() / "Resources").string();
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    // Normalised as text, so "./res/" under /cwd becomes "/cwd/res/", and the loop strips the
    // trailing slash; if absolute fails, the text is kept as given.
    std::string result = ec ? path : p.lexically_normal().string();
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

} // namespace

Bundle::Bundle(std::string path) : m_path(absolute(path)) {}

std::shared_ptr<Bundle> Bundle::create(const std::string& path) {
    // Uses new rather than make_shared because the constructor is private.
    return std::shared_ptr<Bundle>(new Bundle(path));
}

std::shared_ptr<Bundle> Bundle::main() {
    auto& state = mainState();
    std::lock_guard lock(state.mutex);
    if (!state.bundle)
        state.bundle = create(defaultMainPath());
    return state.bundle;
}

void Bundle::setMainBundlePath(const std::string& path) {
    auto& state = mainState();
    std::lock_guard lock(state.mutex);
    state.bundle = create(path);
}

std::optional<std::string> Bundle::path(const std::string& forResource, const std::string& ofType) const {
    if (forResource.empty() || forResource.find('\0') != std::string::npos ||
        ofType.find('\0') != std::string::npos)
        return std::nullopt;
    std::string ext = ofType;
    // A leading dot is dropped, so "png" and ".png" find the same file.
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    const std::string file = m_path + "/" + forResource + (ext.empty() ? "" : "." + ext);
    // Names come from catalogues too; one with ".." or a link must not lead out of the package.
    const std::string root = AppContainer::resolve(m_path);
    const std::string resolved = AppContainer::resolve(file);
    // Requiring a longer resolved path with '/' right after the root refuses both the package
    // folder itself and a sibling that shares its prefix.
    if (resolved.size() <= root.size() || resolved.compare(0, root.size(), root) != 0 ||
        resolved[root.size()] != '/')
        return std::nullopt;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    // The unresolved path is returned, so a link inside the package stays in the answer.
    return file;
}

const nlohmann::json& Bundle::infoDictionary() const {
    std::string problem;
    // Only the call that runs the lambda sets problem, so a problem is reported at most once for
    // each object.
    std::call_once(m_infoOnce, [this, &problem] {
        const std::string file = m_path + "/Info.plist";
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0)
            return; // a package without one answers no values; its caller says what it missed
        std::string reason;
        auto values = PropertyList::readFile(file, &reason);
        if (values && values->is_object())
            m_info = std::move(*values);
        else
            problem = "The information list " + file + " is damaged (" +
                      (values ? std::string("it is not a dictionary") : reason) + "); it reads as empty";
    });
    // Reported once the value is settled: the log asks this very package for its identifier.
    if (!problem.empty())
        reportProblem("Bundle", problem);
    return m_info;
}

std::optional<nlohmann::json> Bundle::object(const std::string& forInfoDictionaryKey) const {
    const auto& info = infoDictionary();
    auto it = info.find(forInfoDictionaryKey);
    if (it == info.end())
        return std::nullopt;
    return *it;
}

std::optional<std::string> Bundle::bundleIdentifier() const {
    auto value = object("CFBundleIdentifier");
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return value->get<std::string>();
}

} // namespace fnd
