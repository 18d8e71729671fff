// settings-test.cpp -- the settings-file tests' shared helpers.
#include "settings-test.h"

#include "rb/window.h"


// Each byte of the size past 255 is lost in the single length byte: a 300-byte text gets the
// length byte 44, then all 300 bytes.
std::string P(const std::string &text) {
    return std::string(1, static_cast<char>(static_cast<unsigned char>(text.size()))) + text;
}

// The value goes through uint32 first, so shifting a negative number is well defined: -1 gives
// four 0xFF bytes, 2 gives 00 00 00 02.
std::string I(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    return {static_cast<char>(u >> 24), static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>((u >> 8) & 0xFF), static_cast<char>(u & 0xFF)};
}

std::string SavedState(DrawingWindow &w) {
    std::string state;
    for (const char *popup : {"PopupOrientation", "PopupPaperSize", "PopupUnits"})
        state += std::string(popup) + " " +
                 std::to_string(w.ControlByName<rb::PopupMenu>(popup)->ListIndex()) + "\n";
    // Brackets around each margin text keep an empty or space-only text visible and comparable.
    for (const char *margin :
         {"EditTopMargin", "EditBottomMargin", "EditLeftMargin", "EditRightMargin"})
        state += std::string(margin) + " [" + FieldText(w, margin) + "]\n";
    state += std::string("CheckBoxViewGraph ") +
             (w.ControlByName<rb::CheckBox>("CheckBoxViewGraph")->Value() ? "1" : "0") + "\n";
    // An output file not yet written is not found again, so it counts as none.
    const bool output = w.outputFile && w.outputFile->Exists();
    state += "output " + (output ? w.outputFile->NativePath() : "none") + "\n";
    rb::Ref<rb::Listbox> list = w.ControlByName<rb::Listbox>("ListBox1");
    // Only columns 0 and 3 of each row are compared.
    for (std::int32_t i = 0; i < list->ListCount(); ++i)
        state += "row [" + list->Cell(i, 0) + "] [" + list->Cell(i, 3) + "]\n";
    return state;
}

// One line, such as "a x b, scales c x d", since none of these four fields is kept by the file.
std::string UnsavedState(DrawingWindow &w) {
    return FieldText(w, "EditCustomWidth") + " x " + FieldText(w, "EditCustomHeight") +
           ", scales " + FieldText(w, "EditXScale") + " x " + FieldText(w, "EditYScale");
}

void SetPopup(DrawingWindow &w, const std::string &name, std::int32_t index) {
    w.ControlByName<rb::PopupMenu>(name)->SetListIndex(index);
}

std::vector<rb::Ref<DrawingWindow>> DrawingWindows() {
    std::vector<rb::Ref<DrawingWindow>> windows;
    // Walks the window indexes from highest to lowest, so the result reverses the framework's
    // window order and skips windows that are not drawing windows.
    for (std::int32_t i = rb::WindowCount() - 1; i >= 0; --i)
        if (auto w = rb::RefCast<DrawingWindow>(rb::WindowAt(i)))
            windows.push_back(w);
    return windows;
}

