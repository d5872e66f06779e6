#include "platform/ui/HtmlBounds.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ui {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never hold others.
bool isVoid(std::string_view name) {
    return oneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input",
                        "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose content is text up to their own end tag.
bool holdsRawText(std::string_view name) {
    return oneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"});
}

// Elements a start tag of the same name closes.
bool closesItsLikes(std::string_view name) {
    return oneOf(name, {"p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "rb", "rt", "rp"});
}

// Elements whose start tag closes an open paragraph.
bool closesParagraph(std::string_view name) {
    return oneOf(name, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div",
                        "dl", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5",
                        "h6", "header", "hgroup", "hr", "main", "menu", "nav", "ol", "p", "pre", "section",
                        "table", "ul", "li", "dd", "dt"});
}

std::size_t findNoCase(std::string_view text, std::string_view what, std::size_t from) {
    for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && lowered(text[i + k]) == what[k]) ++k;
        if (k == what.size()) return i;
    }
    return std::string_view::npos;
}

// The end of the tag that starts at `at` ('<'): the position of its '>', or npos.
// A '>' inside a quoted attribute value does not end it.
std::size_t tagEnd(std::string_view s, std::size_t at) {
    char previous = 0;
    for (std::size_t i = at + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '>') return i;
        if ((c == '"' || c == '\'') && previous == '=') {
            const auto close = s.find(c, i + 1);
            if (close == std::string_view::npos) return close;
            i = close;
            previous = c;
            continue;
        }
        if (!isSpace(c)) previous = c;
    }
    return std::string_view::npos;
}

// The tag name that starts at `at`, lower-cased.
std::string tagName(std::string_view s, std::size_t at) {
    std::string name;
    for (std::size_t i = at; i < s.size() && !isSpace(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '\0'; ++i)
        name += lowered(s[i]);
    return name;
}

// The first pass: leaves out start tags that would nest deeper than `maxNesting`,
// counting elements as the tags open and close them (implied closes of the common
// kinds included). Comments, declarations and raw text pass as they are.
std::string flattened(std::string_view s, int maxNesting, std::size_t& dropped) {
    std::string out;
    out.reserve(s.size());
    std::vector<std::string> open;
    int foreign = 0;  // svg and math elements open: there "/>" closes at once
    auto pop = [&](std::size_t to) {
        while (open.size() > to) {
            if (open.back() == "svg" || open.back() == "math") --foreign;
            open.pop_back();
        }
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lt = s.find('<', i);
        if (lt == std::string_view::npos) {
            out.append(s.substr(i));
            break;
        }
        out.append(s.substr(i, lt - i));
        const auto rest = s.substr(lt);
        std::size_t end = std::string_view::npos;
        if (rest.rfind("<!--", 0) == 0) {
            end = s.find("-->", lt + 4);
            if (end != std::string_view::npos) end += 2;
        } else if (rest.rfind("<!", 0) == 0 || rest.rfind("<?", 0) == 0) {
            end = s.find('>', lt);
        } else if (rest.size() > 2 && rest[1] == '/' && isAsciiLetter(rest[2])) {
            const auto name = tagName(s, lt + 2);
            end = tagEnd(s, lt);
            for (std::size_t k = open.size(); k-- > 0;)
                if (open[k] == name) {
                    pop(k);
                    break;
                }
        } else if (rest.size() > 1 && isAsciiLetter(rest[1])) {
            const auto name = tagName(s, lt + 1);
            end = tagEnd(s, lt);
            if (end == std::string_view::npos) {  // a tag cut off at the end: the parser drops it
                out.append(rest);
                break;
            }
            const bool selfClosed = s[end - 1] == '/';
            if (holdsRawText(name)) {
                const auto close = findNoCase(s, "</" + name, end + 1);
                const auto stop = close == std::string_view::npos ? s.size() : close;
                out.append(s.substr(lt, stop - lt));
                i = stop;
                continue;
            }
            if (name == "plaintext") {  // everything after it is text
                out.append(rest);
                break;
            }
            if (!isVoid(name) && !(selfClosed && foreign > 0)) {
                if (!open.empty() && ((closesItsLikes(name) && open.back() == name) ||
                                      (closesParagraph(name) && open.back() == "p")))
                    pop(open.size() - 1);
                if (open.size() >= std::size_t(maxNesting)) {
                    ++dropped;
                    i = end + 1;
                    continue;
                }
                open.push_back(name);
                if (name == "svg" || name == "math") ++foreign;
            }
        } else {
            end = lt;  // a lone '<' is text
        }
        if (end == std::string_view::npos) {
            out.append(rest);
            break;
        }
        out.append(s.substr(lt, end + 1 - lt));
        i = end + 1;
    }
    return out;
}

// Every block the parser takes, freed at once afterwards: the parser's own
// clean-up walks the tree recursively, which a deep tree would overflow.
struct ParserMemory {
    std::unordered_set<void*> live;
    static void* allocate(void* self, std::size_t size) {
        void* p = std::malloc(size ? size : 1);
        if (p) static_cast<ParserMemory*>(self)->live.insert(p);
        return p;
    }
    static void deallocate(void* self, void* p) {
        if (!p) return;
        static_cast<ParserMemory*>(self)->live.erase(p);
        std::free(p);
    }
    ~ParserMemory() {
        for (void* p : live) std::free(p);
    }
};

std::string withThousands(std::size_t n) {
    auto digits = std::to_string(n);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return digits;
}

}  // namespace

int htmlTreeDepth(std::string_view html) {
    ParserMemory memory;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParserMemory::allocate;
    options.deallocator = &ParserMemory::deallocate;
    options.userdata = &memory;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    if (!output || !output->document) return 0;
    int deepest = 0;
    std::vector<std::pair<const GumboNode*, int>> pending{{output->document, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT) children = &node->v.document.children;
        else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
            children = &node->v.element.children;
        if (!children) continue;
        for (unsigned k = 0; k < children->length; ++k)
            pending.emplace_back(static_cast<const GumboNode*>(children->data[k]), depth + 1);
    }
    return deepest;
}

BoundedHtml boundHtml(std::string_view page, const HtmlBounds& bounds, std::size_t wholeBytes) {
    BoundedHtml result;
    std::vector<std::string> notes;
    auto kept = page;
    if (kept.size() > bounds.maxBytes) {
        std::size_t cut = bounds.maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        kept = kept.substr(0, cut);
        notes.push_back("drawn from its first " + withThousands(cut) + " of " + withThousands(std::max(page.size(), wholeBytes)) +
                        " bytes");
    }
    result.html = flattened(kept, bounds.maxNesting, result.droppedTags);
    // A NUL would end the text for the engine, which reads it as a C string: it reads as U+FFFD instead.
    // Built in one pass: replacing each in place would move the rest of the page once per NUL.
    if (const auto nuls = std::size_t(std::count(result.html.begin(), result.html.end(), '\0')); nuls > 0) {
        std::string replaced;
        replaced.reserve(result.html.size() + 2 * nuls);
        for (const char c : result.html) {
            if (c == '\0') replaced += "\xEF\xBF\xBD";
            else replaced += c;
        }
        result.html = std::move(replaced);
    }
    if (result.droppedTags > 0)
        notes.push_back(withThousands(result.droppedTags) + " tags nested deeper than " +
                        std::to_string(bounds.maxNesting) + " left out");
    result.treeDepth = htmlTreeDepth(result.html);
    if (result.treeDepth > bounds.maxTreeDepth) {
        result.refused = true;
        result.html.clear();
        notes = {"refused: its elements nest " + std::to_string(result.treeDepth) + " deep, more than " +
                 std::to_string(bounds.maxTreeDepth)};
    }
    for (const auto& note : notes) result.note += (result.note.empty() ? "" : "; ") + note;
    return result;
}

}  // namespace ui
