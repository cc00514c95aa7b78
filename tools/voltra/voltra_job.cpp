// Job structure. A job opens with the job-language line that enters VOLTRA
// and ends at the next job-language text. Its job setup comes first, in a
// fixed order; a job that is printed (it starts with "rhE") then has pages,
// each ended by a form feed, and the final "rhE"; a recorded job (an overlay
// form being recorded) has no pages, no packed mode and no "rhE". Inside the
// pages, paths and images keep their brackets.
#include "voltra_job.h"

#include <cstring>
#include <set>

namespace zvvoltra {

namespace {

const char kEnterVoltra[] = "@ZJL ENTER LANGUAGE=VOLTRA";

enum class Mode
{
    Both,
    Printing, // only in a job that is printed
};

// One step of the job setup: a terminator ('|' between alternatives), the
// first parameter when the step is told by it, and how often it comes.
struct Step
{
    const char *terminator;
    const char *first;
    int min, max;
    Mode mode;
};

const Step kSetup[] = {
    {"rhE", nullptr, 1, 1, Mode::Printing}, {"dpsE", nullptr, 0, 1, Mode::Printing},
    {"mmE", nullptr, 1, 1, Mode::Both},     {"muE", nullptr, 1, 1, Mode::Both},
    {"csE", "1", 1, 1, Mode::Both},         {"tsE", nullptr, 1, 1, Mode::Both},
    {"drE", "2", 1, 1, Mode::Both},         {"drE", "0", 1, 1, Mode::Both},
    {"drE", "9", 1, 1, Mode::Both},         {"htmE|raE", nullptr, 0, 1, Mode::Both},
    {"ccr{E", nullptr, 0, 1, Mode::Both},   {"ec{E", nullptr, 0, 1, Mode::Printing},
    {"sarG", "2", 1, 1, Mode::Printing},    {"alfP", nullptr, 1, 1, Mode::Both},
    {"affP", nullptr, 1, 1, Mode::Both},    {"clfP", nullptr, 1, 1, Mode::Both},
    {"pmP", nullptr, 1, 1, Mode::Both},     {"ibI", nullptr, 1, 1, Mode::Both},
    {"iaF", nullptr, 1, 1, Mode::Both},     {"fsoO", nullptr, 0, 1, Mode::Both},
    {"bsoO", nullptr, 0, 1, Mode::Both},    {"ptE", nullptr, 0, 1, Mode::Printing},
    {"psE", nullptr, 1, 1, Mode::Printing}, {"poE", nullptr, 1, 1, Mode::Printing},
    {"bmM", nullptr, 0, 1, Mode::Printing}, // the overlay form as macro 0, up to "emM"
    {"abP", nullptr, 1, 1, Mode::Both},     {"cfmO", nullptr, 0, 1, Mode::Both},
};

// Commands of the job setup and the job end only.
const std::set<std::string> kSetupOnly = {"rhE",  "dpsE", "mmE",  "muE",  "drE", "ec{E",
                                          "alfP", "affP", "clfP", "pmP",  "ibI", "iaF",
                                          "ptE",  "psE",  "abP",  "cfmO", "bmM", "emM"};
// A document's state carried into new settings.
const std::set<std::string> kCarryOver = {"fsoO", "bsoO", "poE"};
// Segments of a path, between "bgpG" and "enpG".
const std::set<std::string> kSegments = {"mvpG", "lnpG", "bzpG", "clpG", "rrpG", "eavpG", "efvpG"};

bool IsCommand(const Item &it)
{
    return it.kind == Kind::Command || it.kind == Kind::Packed;
}

std::string Name(const Item &it)
{
    switch (it.kind) {
    case Kind::Command:
    case Kind::Packed: return it.terminator;
    case Kind::PackedEnd: return "the end of packed mode";
    case Kind::Zjl: return "job-language text";
    case Kind::Text: return "text";
    case Kind::FormFeed: return "a form feed";
    }
    return "";
}

bool StepTakes(const Step &s, const Item &it)
{
    if (it.kind != Kind::Command)
        return false;
    bool named = false;
    for (const char *p = s.terminator; *p;) {
        const char *bar = strchr(p, '|');
        size_t n = bar ? (size_t)(bar - p) : strlen(p);
        named = named || it.terminator.compare(0, std::string::npos, p, n) == 0;
        p += n + (bar ? 1 : 0);
    }
    return named && (s.first == nullptr || (!it.params.empty() && it.params[0] == s.first));
}

class Job
{
  public:
    Job(const std::vector<Item> &items, size_t begin, size_t end, size_t endOffset, bool complete)
        : m_items(items), m_begin(begin), m_end(end), m_endOffset(endOffset), m_complete(complete)
    {}

    bool Check(size_t *offset, std::string *why)
    {
        m_printing = m_begin < m_end && m_items[m_begin].kind == Kind::Command &&
                     m_items[m_begin].terminator == "rhE";
        size_t k = m_begin;
        if (!Setup(&k) || !Body(k)) {
            *offset = m_offset;
            *why = m_why;
            return false;
        }
        return true;
    }

  private:
    const std::vector<Item> &m_items;
    size_t m_begin, m_end, m_endOffset;
    bool m_complete;
    bool m_printing = false;
    bool m_declared = false;
    size_t m_offset = 0;
    std::string m_why;

    bool Fault(size_t offset, const std::string &why)
    {
        m_offset = offset;
        m_why = why;
        return false;
    }
    size_t OffsetOf(size_t k) const { return k < m_end ? m_items[k].offset : m_endOffset; }

    bool Setup(size_t *pk)
    {
        size_t k = *pk;
        bool duplex = false, front = false, back = false;
        for (const Step &s : kSetup) {
            if (s.mode == Mode::Printing && !m_printing)
                continue;
            int n = 0;
            while (n < s.max && k < m_end && StepTakes(s, m_items[k])) {
                const std::string &t = m_items[k].terminator;
                duplex = duplex || t == "dpsE";
                front = front || t == "fsoO";
                back = back || t == "bsoO";
                m_declared = m_declared || t == "ec{E";
                if (t == "bmM") {
                    // The form file's bytes are a recorded stream of their own.
                    size_t b = k;
                    while (k < m_end &&
                           !(m_items[k].kind == Kind::Command && m_items[k].terminator == "emM"))
                        k++;
                    if (k == m_end) {
                        *pk = m_end;
                        if (!m_complete)
                            return true;
                        return Fault(m_items[b].offset, "overlay macro without its emM");
                    }
                }
                k++;
                n++;
            }
            if (n < s.min) {
                *pk = m_end;
                if (k == m_end && !m_complete)
                    return true;
                std::string expected = s.terminator;
                if (s.first != nullptr)
                    expected = std::string(s.first) + ";..." + expected;
                std::string found = k < m_end ? Name(m_items[k]) : "the end of the job";
                return Fault(OffsetOf(k),
                             "job setup: " + found + " where " + expected + " goes" +
                                 (m_printing ? "" : " (a recorded job: no rhE first)"));
            }
        }
        if (front != back)
            return Fault(OffsetOf(k), "job setup with one of the front and back offsets only");
        if (m_printing && duplex != front)
            return Fault(OffsetOf(k), duplex ? "duplex job setup without its offsets"
                                             : "offsets in the job setup of a job without duplex");
        *pk = k;
        return true;
    }

    bool Body(size_t k)
    {
        bool path = false;
        int image = 0;   // 1 head sent, 2 data sent: "srI" u{I|r{I "erI"; 11, 12 for "scrI"
        size_t page = k; // the first item of the page
        for (; k < m_end; k++) {
            const Item &it = m_items[k];
            if (it.kind == Kind::FormFeed) {
                if (!m_printing)
                    return Fault(it.offset,
                                 "form feed in a recorded job (the job does not start with rhE)");
                if (path)
                    return Fault(it.offset, "page ends inside a path");
                if (image != 0)
                    return Fault(it.offset, "page ends inside an image");
                page = k + 1;
                continue;
            }
            if (image != 0) {
                if (!ImageGoesOn(it, &image))
                    return Fault(it.offset, image == 1 || image == 11
                                                ? "image head without its data: " + Name(it)
                                                : "image data without its end: " + Name(it));
                continue;
            }
            if (!IsCommand(it))
                continue;
            const std::string &t = it.terminator;
            if (t == "rhE" && m_printing && k + 1 == m_end) {
                if (path)
                    return Fault(it.offset, "job ends inside a path");
                for (size_t p = page; p < k; p++)
                    if (!(m_items[p].kind == Kind::Command &&
                          kCarryOver.count(m_items[p].terminator)))
                        return Fault(m_items[p].offset, "page without its form feed");
                return true;
            }
            if (kSetupOnly.count(t))
                return Fault(it.offset,
                             t + (m_printing ? " inside the pages" : " in a recorded job") +
                                 " (a command of the job setup or end)");
            // A state carried into new settings (orientation, duplex offsets)
            // may come between any two records.
            if (kCarryOver.count(t))
                continue;
            if (t == "ecE") {
                if (!m_printing)
                    return Fault(it.offset, "packed mode in a recorded job");
                if (!m_declared)
                    return Fault(it.offset, "packed mode without its declaration in the job setup");
            } else if (t == "bgpG") {
                if (path)
                    return Fault(it.offset, "path begun inside a path");
                path = true;
            } else if (t == "enpG") {
                if (!path)
                    return Fault(it.offset, "end of a path that was not begun");
                path = false;
            } else if (kSegments.count(t) && !path)
                return Fault(it.offset, t + " outside a path");
            else if (t == "srI")
                image = 1;
            else if (t == "scrI")
                image = 11;
            else if (t == "u{I" || t == "r{I" || t == "cr{I" || t == "cu{I" || t == "erI" ||
                     t == "ecrI")
                return Fault(it.offset, t + " without its image head");
        }
        if (!m_complete)
            return true;
        if (m_printing)
            return Fault(m_endOffset, "job without its final rhE");
        if (path)
            return Fault(m_endOffset, "job ends inside a path");
        if (image != 0)
            return Fault(m_endOffset, "job ends inside an image");
        return true;
    }

    // The next item of an image: its data after the head, its end after the data.
    static bool ImageGoesOn(const Item &it, int *image)
    {
        if (it.kind != Kind::Command)
            return false;
        const std::string &t = it.terminator;
        bool data = *image == 1 ? (t == "u{I" || t == "r{I") : (t == "cr{I" || t == "cu{I");
        if ((*image == 1 || *image == 11) && data) {
            (*image)++;
            return true;
        }
        if ((*image == 2 && t == "erI") || (*image == 12 && t == "ecrI")) {
            *image = 0;
            return true;
        }
        return false;
    }
};

} // namespace

bool CheckJobs(const std::vector<Item> &items, size_t streamSize, bool complete, size_t *offset,
               std::string *why)
{
    if (items.empty() || items[0].kind != Kind::Zjl)
        return true;
    bool inJob = false;
    size_t begin = 0;
    for (size_t k = 0; k < items.size(); k++) {
        const Item &it = items[k];
        if (it.kind != Kind::Zjl) {
            if (!inJob) {
                *offset = it.offset;
                *why = "VOLTRA outside the job-language line that enters it";
                return false;
            }
            continue;
        }
        // Nothing between the line that enters VOLTRA and the next
        // job-language text: an outer bracket (the despooler's) around the
        // generator's own.
        if (inJob && begin < k && !Job(items, begin, k, it.offset, true).Check(offset, why))
            return false;
        inJob = it.text == kEnterVoltra;
        begin = k + 1;
    }
    if (inJob) {
        if (!Job(items, begin, items.size(), streamSize, complete).Check(offset, why))
            return false;
        if (complete) {
            *offset = streamSize;
            *why = "job without its job-language end";
            return false;
        }
    }
    return true;
}

} // namespace zvvoltra
