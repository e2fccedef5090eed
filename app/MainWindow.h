#pragma once

#include <memory>
#include <vector>

#include <QMainWindow>

#include "Frame.h"
#include "MatchView.h"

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
class MatchRunner;
class PlainTextMirror;
class ResultsModel;
class SuperEditor;
class UserDialogs;

// The main window "正则匹配工具": every control of its definition, the layout rule, and the
// bindings of control events to their handlers. Every control's objectName is its name in the
// definition (按钮1, 超级编辑框2, ...).
class MainWindow : public QMainWindow, public SystemWindow, public MatchView {
    Q_OBJECT

public:
    // dialogs must outlive the window.
    MainWindow(Frame& frame, UserDialogs& dialogs);
    ~MainWindow() override;

    // SystemWindow
    QWidget* widget() override { return this; }
    void onSizeChanged() override;
    QSize designSize() const override { return {689, 477}; }

    // The client area: below the menu bar, status bar included.
    QWidget* clientArea() const { return client_; }
    ResultsModel& resultsModel() const { return *results_; }
    MatchRunner& matchRunner() const { return *runner_; }

    // MatchView
    QString patternText() const override;
    Inputs readInputs() const override;
    QString sourceText() const override;
    void showMessage(const QString& text, MessageIcon icon) override;
    void showMessageModeless(const QString& text, MessageIcon icon, const QString& detail,
                             std::function<void()> closed) override;
    void clearResults() override;
    void setCurrentPage(int page) override;
    void setBusy(bool busy) override;
    void appendResultColumn(const QString& title, int width) override;
    void showResultRows(const std::shared_ptr<const MatchCollection>& matches,
                        int rowCount) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void bindEvents();
    void applyLayoutRule(int w, int h);
    void showPageControls(int page);

    void copyPattern();
    void copyCode();
    void generateCode();
    void addExpression();
    void clearExpression();
    void copyExpression();
    void addExpressionAndMatch();
    void showAbout();

    Frame& frame_;
    UserDialogs& dialogs_;
    QWidget* client_ = nullptr;

    QCheckBox* 选择框1 = nullptr;
    QCheckBox* 选择框2 = nullptr;
    QGroupBox* 分组框2 = nullptr;
    QStatusBar* 状态条1 = nullptr;
    QLabel* 透明标签1 = nullptr;
    QRadioButton* 单选框_模式3 = nullptr;
    QRadioButton* 单选框_模式1 = nullptr;
    QRadioButton* 单选框_模式2 = nullptr;
    QGroupBox* 分组框1 = nullptr;
    QLabel* 透明标签_提示 = nullptr;
    QPushButton* 按钮7 = nullptr;
    QPushButton* 按钮_生成代码 = nullptr;
    QPushButton* 按钮10 = nullptr;
    SuperEditor* 超级编辑框3 = nullptr;
    QPushButton* 按钮9 = nullptr;
    QPushButton* 按钮6 = nullptr;
    QPushButton* 按钮5 = nullptr;
    QPushButton* 按钮4 = nullptr;
    QPushButton* 按钮3 = nullptr;
    QPushButton* 按钮2 = nullptr;
    QPlainTextEdit* 编辑框3 = nullptr;
    QLineEdit* 编辑框2 = nullptr;
    QLineEdit* 编辑框1 = nullptr;
    QLabel* 透明标签3 = nullptr;
    QLabel* 透明标签2 = nullptr;
    QPushButton* 按钮12 = nullptr;
    SuperEditor* 超级编辑框4 = nullptr;
    SuperEditor* 超级编辑框2 = nullptr;
    SuperEditor* 超级编辑框1 = nullptr;
    QTableView* 超级列表框1 = nullptr;
    QTabWidget* 选择夹1 = nullptr;
    QPushButton* 按钮1 = nullptr;

    // Controls in the order of the definition, with the tab page each lies on (-1: none).
    std::vector<std::pair<QWidget*, int>> definition_;
    ResultsModel* results_ = nullptr;
    PlainTextMirror* sourceText_ = nullptr;  // of 超级编辑框2
    std::unique_ptr<MatchRunner> runner_;
};

// Loads the main window through the frame (created event, first layout, centred, shown).
// Null when it could not be created.
MainWindow* loadMainWindow(Frame& frame, UserDialogs& dialogs);
