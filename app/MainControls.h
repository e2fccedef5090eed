#pragma once

#include <utility>
#include <vector>

#include <QRect>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QWidget;
class ResultsModel;
class EditorControl;

// The pages of 选择夹1.
enum Page : int { kSourcePage = 0, kResultsPage = 1, kCodePage = 2, kBuilderPage = 3 };

// Design places of the controls that the layout rule sizes.
constexpr QRect kTabDesign(8, 129, 664, 262);
constexpr QRect kSourceDesign(8, 62, 648, 192);
constexpr QRect kResultsDesign(8, 32, 648, 214);
constexpr QRect kCodeDesign(8, 57, 648, 191);
constexpr QRect kExpressionDesign(13, 126, 632, 90);
// The results table's design width of 序号.
constexpr int kNumberColumnWidth = 50;

// Every control of the main window's definition. The controls belong to their Qt parents; this
// only points at them. Each objectName is the control's name in the definition.
struct MainControls {
    QCheckBox* 选择框1 = nullptr;  // 替换引号
    QCheckBox* 选择框2 = nullptr;  // 区分大小写
    QGroupBox* 分组框2 = nullptr;
    QStatusBar* 状态条1 = nullptr;
    QLabel* 透明标签1 = nullptr;           // 取码模式:
    QRadioButton* 单选框_模式3 = nullptr;  // 模式3
    QRadioButton* 单选框_模式1 = nullptr;  // 模式1
    QRadioButton* 单选框_模式2 = nullptr;  // 模式2
    QGroupBox* 分组框1 = nullptr;
    QLabel* 透明标签_提示 = nullptr;       // the tip beside 按钮7
    QPushButton* 按钮7 = nullptr;          // 复制 (the pattern)
    QPushButton* 按钮_生成代码 = nullptr;  // 生成代码
    QPushButton* 按钮10 = nullptr;         // 后找
    EditorControl* 超级编辑框3 = nullptr;  // the search text
    QPushButton* 按钮9 = nullptr;          // 前找
    QPushButton* 按钮6 = nullptr;          // 网络URL
    QPushButton* 按钮5 = nullptr;          // 加入匹配
    QPushButton* 按钮4 = nullptr;          // 复制 (the expression)
    QPushButton* 按钮3 = nullptr;          // 清空
    QPushButton* 按钮2 = nullptr;          // 加入
    QPlainTextEdit* 编辑框3 = nullptr;     // the built expression
    QLineEdit* 编辑框2 = nullptr;          // the back keyword
    QLineEdit* 编辑框1 = nullptr;          // the front keyword
    QLabel* 透明标签3 = nullptr;           // 后关键词：
    QLabel* 透明标签2 = nullptr;           // 前关键词：
    QPushButton* 按钮12 = nullptr;         // 复制 (the code)
    EditorControl* 超级编辑框4 = nullptr;  // the generated code
    EditorControl* 超级编辑框2 = nullptr;  // the source text
    EditorControl* 超级编辑框1 = nullptr;  // the pattern
    QTableView* 超级列表框1 = nullptr;     // the results
    QTabWidget* 选择夹1 = nullptr;
    QPushButton* 按钮1 = nullptr;  // 匹配

    // Controls in the order of the definition, with the page each lies on (-1: none).
    std::vector<std::pair<QWidget*, int>> definition;

    // Shows the controls of page and hides those of the other pages.
    void showPage(int page) const;
    // The control that takes the keyboard focus when page is shown: 超级编辑框2, 超级列表框1,
    // 超级编辑框4 or 编辑框1.
    QWidget* pageFocus(int page) const;
};

// Creates every control of the definition in client, in its initial state, stacked in the order
// of the definition, with page 0 shown. The results table shows results.
MainControls createMainControls(QWidget* client, ResultsModel* results);
