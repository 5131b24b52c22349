#pragma once
#include <QLineEdit>

// An edit box for one number. With the focus it shows the plain number and
// polices each key (digits, one decimal separator, a sign that toggles, a
// fixed number of decimals); without the focus it draws the value formatted,
// with thousands separators when asked. Separators are the module's
// (rtl::FormatSettings()). A paste goes in as typed, character by character.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* dono = nullptr);
    ~TNumEdit() override;

    // Read from the text: its digits and first decimal separator; negative
    // when the text starts with "-" and the number is not zero. Never throws:
    // digits past a double's range read as the largest one.
    double Value() const;
    void setValue(double valor);

    int Decimals() const { return decimais_; }
    void setDecimals(int decimais);

    // Right by default; left and centre too.
    void setAlignment(Qt::Alignment alinhamento);

    bool ShowSeparator() const { return mostraSeparador_; }
    void setShowSeparator(bool mostra);

    // With both 0 there is no range.
    double MaxValue() const { return maximo_; }
    void setMaxValue(double maximo) { maximo_ = maximo; }
    double MinValue() const { return minimo_; }
    void setMinValue(double minimo) { minimo_ = minimo; }

    // The text drawn while the control has no focus.
    QString textoSemFoco() const;

Q_SIGNALS:
    // The focus tried to leave with the value out of range; it stays.
    void OnOutOfRange();
    // The focus left with the value in range.
    void OnExit();

protected:
    // A refused key.
    virtual void bipe();

    void keyPressEvent(QKeyEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;
    void dropEvent(QDropEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private:
    enum class Digitacao { feita, recusada, daCaixa };
    // One character by the rules of a typed key; daCaixa: a control key
    // (Backspace, copy, cut) the edit box itself carries out.
    Digitacao digita(QChar c);
    void cola(const QString& texto);

    QString textoFixo(double valor) const;
    bool cabe(const QString& texto) const;
    bool foraDaFaixa() const;
    void selecionaTudoSeFocado();

    int decimais_ = 2;
    bool mostraSeparador_ = true;
    double maximo_ = 0;
    double minimo_ = 0;
    bool selecionaNoClique_ = false;
};
