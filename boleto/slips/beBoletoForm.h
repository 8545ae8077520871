#pragma once
// The common frame of the four slip forms: A4 portrait, four sections (delivery receipt, payer's
// receipt, registration sheet, compensation slip) laid out as the usual boleto grid of captioned
// boxes. Controls are found by name; the section is told by the name's suffix ("Entrega", none,
// "2", "3").
#include "platform/report/report.h"

#include <QString>
#include <vector>

namespace korvel {

struct TLogoBanco {
    QString Banco;     // three-digit code
    QString Marca;     // brand word of the picture names
    QString Nome;      // the word drawn on the picture
    QRgb Cor;
};

enum TVarianteBoleto { vbGeral, vbSemRegistro, vb104, vb021 };

class TBoletoForm : public report::TQuickRep {
    Q_OBJECT
public:
    ~TBoletoForm() override;

    report::TQRBand* QRBandComprovanteEntrega = nullptr;
    report::TQRSubDetail* QRSubDetail1 = nullptr;
    report::TQRSubDetail* QRFichaRegistro = nullptr;
    report::TQRBand* bandDetalhe = nullptr;

    TVarianteBoleto Variante() const { return variante_; }
    const std::vector<TLogoBanco>& Logos() const { return logos_; }

    // The control of that name in any section; raises when the form has none.
    report::TQRPrintable* Controle(const QString& nome) const;
    report::TQRLabel* Label(const QString& nome) const;
    report::TQRMemo* Memo(const QString& nome) const;
    report::TQRImage* Imagem(const QString& nome) const;
    bool Existe(const QString& nome) const;
    // The logo picture's name of a bank in a section ("" when the form has no logo for it).
    QString NomeLogo(const QString& banco, const QString& sufixo) const;

    struct Medidas {
        double Recibo = 97.1, Ficha = 89.7, Compensacao = 100.0;
        double CodigoBarrasLargura = 109.8, CodigoBarrasAltura = 13.0, CodigoBarrasEsquerda = 0.0;
    };
protected:
    TBoletoForm(TVarianteBoleto variante, const Medidas& medidas, std::vector<TLogoBanco> logos);

private:
    void montarEntrega(report::TQRBand* b);
    void montarGrade(report::TQRBand* b, const QString& s);
    void montarInstrucoes(report::TQRBand* b, const QString& s, int r5, int instr);
    int montarPagador(report::TQRBand* b, const QString& s, int r6);
    void montarAutenticacao(report::TQRBand* b, const QString& s, int fim);
    void montarCabecalho(report::TQRBand* b, const QString& s);
    void montarLogos(report::TQRBand* b, const QString& s);
    report::TQRLabel* caixa(report::TQRBand* b, int x, int y, int w, int h, const QString& legenda,
                            const QString& nomeLegenda, const QString& nomeValor, int pontos = 8,
                            bool negrito = false, report::TAlignment alinhamento = report::taLeftJustify);
    report::TQRLabel* texto(report::TQRBand* b, const QString& nome, const QString& caption, int x, int y,
                            int w, int h, int pontos, bool negrito = false,
                            report::TAlignment alinhamento = report::taLeftJustify);
    void linha(report::TQRBand* b, int x, int y, int w, int h, report::TQRShapeType tipo,
               Qt::PenStyle estilo = Qt::SolidLine);

    TVarianteBoleto variante_;
    Medidas medidas_;
    std::vector<TLogoBanco> logos_;
};

} // namespace korvel
