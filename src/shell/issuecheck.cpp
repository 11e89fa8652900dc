/*
 * Tries to open an issue from a host directory and reports the outcome as one JSON object. The
 * host path is first turned into a DOS one, the opening itself decides whether the issue is
 * readable, and its CP437 texts are converted to UTF-8 before they are quoted. The issue is held
 * only for the length of the call.
 */
#include "shell/issuecheck.h"

#include "platform/keyboard.h"
#include "shell/mainloop.h"
#include "store/issue.h"
#include "store/messages.h"
#include "store/shelf.h"

namespace {

// The DOS name of a host directory: from the host's root, "\" between its parts and at its end.
std::string DosDirOf(const std::string& hostDir)
{
    std::string dir = hostDir;
    for (char& c : dir)
        if (c == '/') c = '\\';
    // An empty name becomes "\", so back() below has a character to read; "/a/b" and "/a/b/" both
    // become "\a\b\".
    if (dir.empty() || dir.front() != '\\') dir.insert(dir.begin(), '\\');
    if (dir.back() != '\\') dir += '\\';
    return dir;
}

std::string Utf8Of(const std::string& cp437)
{
    std::string text;
    for (const char c : cp437) AppendUtf8(text, Cp437ToUnicode(uint8_t(c)));
    return text;
}

void AppendField(std::string& json, const char* name, const std::string& utf8)
{
    // The comma comes first, so the object must already hold a member; name goes in unescaped.
    json += ",\"";
    json += name;
    json += "\":";
    AppendJsonString(json, utf8);
}

} // namespace

std::string IssueFolderCheckJson(const std::string& hostDir)
{
    const std::string dir = DosDirOf(hostDir);
    IssueError error;
    const std::unique_ptr<Issue> issue = OpenIssue(dir, error);
    if (!issue) {
        std::string file = error.File;
        // The file is named relative to the issue's directory; a name that does not start with it
        // stays whole.
        if (file.compare(0, dir.size(), dir) == 0) file.erase(0, dir.size());
        std::string json = "{\"Readable\":false";
        AppendField(json, "Fault", error.Fault == IssueFault::CannotOpen ? "open" : "damaged");
        AppendField(json, "File", Utf8Of(file));
        AppendField(json, "Where", error.Where);
        AppendField(json, "Reason", Utf8Of(error.Reason));
        return json + "}";
    }
    std::string json = "{\"Readable\":true";
    AppendField(json, "Code", Utf8Of(issue->Code));
    json += ",\"LastPage\":" + std::to_string(issue->Directory.LastPage);
    // The title the shelf shows for it.
    AppendField(json, "Title", Utf8Of(GetMessage(*issue, IssueTitleMessage)));
    return json + "}";
}
