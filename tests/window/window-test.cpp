// window-test.cpp -- the drawing window tests' shared fixture and readers.
#include "window-test.h"

#include "inflate.h"

#include "program-shell.h"

#include "rb/testdriver.h"
#include "rb/text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <sys/wait.h>

// The old current folder is recorded before the change, so TearDown can return to it; relative
// names such as "untitled.pdf" or "margins.setf" then land in the test's temporary folder.
void WindowTest::SetUp() {
    StartProgramShell();
    rb::testdriver::Reset();
    oldFolder_ = std::filesystem::current_path().string();
    std::filesystem::current_path(folder.Path());
}

void WindowTest::TearDown() {
    // Each problem the driver gathered during the test becomes a separate failure before the
    // driver is reset.
    for (const std::string &problem : rb::testdriver::Problems())
        ADD_FAILURE() << problem;
    rb::testdriver::Reset();
    // The old folder is returned to only when one was recorded.
    if (!oldFolder_.empty())
        std::filesystem::current_path(oldFolder_);
}

rb::Ref<DrawingWindow> WindowTest::NewDrawingWindow() { return rb::NewWindow<DrawingWindow>(); }

// An edit field is tried first, then a label; any other control, or a name that matches no
// control, records a failure and gives an empty string so the test can go on.
std::string FieldText(DrawingWindow &w, const std::string &name) {
    rb::Ref<rb::Control> control = w.FindControl(name);
    if (auto field = rb::RefCast<rb::EditField>(control))
        return field->Text();
    if (auto label = rb::RefCast<rb::StaticText>(control))
        return label->Text();
    ADD_FAILURE() << "no field or label named " << name;
    return "";
}

void SetFieldText(DrawingWindow &w, const std::string &name, const std::string &text) {
    // The control is looked up as an EditField, so this writes only edit fields, not labels.
    w.ControlByName<rb::EditField>(name)->SetText(text);
}

void AddElement(DrawingWindow &w, const std::string &record, const std::string &text) {
    rb::Ref<rb::Listbox> list = w.ControlByName<rb::Listbox>("ListBox1");
    list->AddRow(record);
    // LastIndex is the row just added; with the default empty text, column 3 is set to an empty
    // string.
    list->SetCell(list->LastIndex(), 3, text);
}

namespace td = rb::testdriver;

// For example "(10, 20) 300 x 200".
std::string Described(const td::ScreenRect &r) {
    return rb::Concat({"(", std::to_string(r.left), ", ", std::to_string(r.top), ") ",
                       std::to_string(r.width), " x ", std::to_string(r.height)});
}

namespace {

// Where a window of `size` belongs over `parent`: centred on it, and moved back onto the
// screen's area where that would leave it.
td::ScreenRect CentredOver(const td::ScreenRect &parent, const td::ScreenRect &size,
                           const td::ScreenRect &area) {
    auto place = [](std::int32_t parentStart, std::int32_t parentLength, std::int32_t length,
                    std::int32_t areaStart, std::int32_t areaLength) {
        // Worked example: a parent at 100 that is 400 wide and a dialog 200 wide give 100 + (400 -
        // 200) / 2 = 200. On an area from 0 that is 1024 wide, a centred start of 900 is pulled
        // back to 1024 - 200 = 824. max is applied last, so a dialog longer than the area starts
        // at the area's start.
        const std::int32_t centred = parentStart + (parentLength - length) / 2;
        return std::max(areaStart, std::min(centred, areaStart + areaLength - length));
    };
    return {place(parent.left, parent.width, size.width, area.left, area.width),
            place(parent.top, parent.height, size.height, area.top, area.height), size.width,
            size.height};
}

} // namespace

void ExpectOver(const std::string &what, const td::ScreenRect &shown, const td::ScreenRect &parent,
                const td::ScreenRect &area) {
    // Three checks: the dialog was shown at all, stands within kFrameSlack pixels of the expected
    // place on each axis, and lies wholly inside the area.
    const td::ScreenRect expected = CentredOver(parent, shown, area);
    EXPECT_TRUE(shown.width > 0 && shown.height > 0) << what << " was not shown";
    EXPECT_TRUE(std::abs(shown.left - expected.left) <= kFrameSlack &&
                std::abs(shown.top - expected.top) <= kFrameSlack)
        << what << " stands at " << Described(shown) << ", expected " << Described(expected)
        << ", over " << Described(parent) << " on the screen's area " << Described(area);
    EXPECT_TRUE(shown.left >= area.left && shown.top >= area.top &&
                shown.left + shown.width <= area.left + area.width &&
                shown.top + shown.height <= area.top + area.height)
        << what << " at " << Described(shown) << " leaves the screen's area " << Described(area);
}

std::string PageContent(const std::string &pdfPath, bool *ok) {
    *ok = false;
    // Only the first stream in the file is read; everything after its 8-character "stream\r\n"
    // marker goes to Inflate, which sets ok.
    const std::string file = TempFolder::Get(pdfPath);
    const std::size_t start = file.find("stream\r\n");
    if (start == std::string::npos)
        return "";
    return Inflate(file.substr(start + 8), ok);
}

namespace {

std::string RestOfLine(const std::string &file, const std::string &key) {
    const std::size_t at = file.find(key);
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + key.size();
    // With no '\r' after the key, find gives npos and substr takes the rest of the file; a missing
    // key gives an empty string.
    return file.substr(from, file.find('\r', from) - from);
}

} // namespace

std::string MediaBox(const std::string &pdfPath) {
    return RestOfLine(TempFolder::Get(pdfPath), "/MediaBox");
}

std::string Subject(const std::string &pdfPath) {
    const std::string line = RestOfLine(TempFolder::Get(pdfPath), "/Subject (");
    // The last character dropped is the ')' closing the PDF string; an empty line stays empty.
    return line.empty() ? line : line.substr(0, line.size() - 1);
}

std::string NumbersLongerThan(const std::string &content, std::size_t longest) {
    std::string found;
    for (std::size_t at = 0; at < content.size();) {
        // min turns the npos of the last line, which has no '\r', into the content's end.
        const std::size_t end = std::min(content.find('\r', at), content.size());
        const std::string_view line = std::string_view(content).substr(at, end - at);
        at = end + 1;
        // Lines ending in " Tj" show text, so strings in them are never taken for numbers.
        if (line.ends_with(" Tj"))
            continue;
        // Words between blanks, a dash array's brackets taken off.
        for (std::size_t w = 0; w < line.size();) {
            const std::size_t wordEnd = std::min(line.find(' ', w), line.size());
            std::string_view word = line.substr(w, wordEnd - w);
            w = wordEnd + 1;
            // For "[3 3] 0 d" the words are "3", "3", "0" and "d"; any word made only of digits,
            // '.' and '-' counts, so with longest 3, "123.4567" (8 characters) is appended.
            if (word.starts_with('['))
                word.remove_prefix(1);
            if (word.ends_with(']'))
                word.remove_suffix(1);
            if (!word.empty() && word.find_first_not_of("-.0123456789") == std::string_view::npos &&
                word.size() > longest)
                found.append(word).push_back(' ');
        }
    }
    return found;
}
