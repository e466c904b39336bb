#pragma once
// The About box: the program's lines (and the ECU's when connected) as labels, one per line.

#include "app/AboutBox.h"
#include "ui/TForm_Shell.h"

#include <functional>

class QLabel;

namespace qn {

class TForm_ABT final : public TForm_Shell {
    Q_OBJECT
public:
    // lines: the lines to show at each showing (the connected state decides how many).
    TForm_ABT(QWidget *mainWindow, const STS_Record &settings, std::function<std::vector<AboutLine>()> lines,
              std::function<QString()> header);
    void setTexts() override;
    void sizeForm() override;
    void closeForm() override;
    const std::vector<QLabel *> &lineLabels() const { return m_labels; }

protected:
    void applyFont() override;

private:
    std::function<std::vector<AboutLine>()> m_lines;
    std::function<QString()> m_header;
    std::vector<QLabel *> m_labels;
    std::vector<AboutLine> m_shown;
};

} // namespace qn
