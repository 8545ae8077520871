/*
 * Builds a bank slip as a report of four bands: the delivery receipt, the payer's receipt, the
 * registration slip and the compensation slip. The constructor creates and sizes the bands, then
 * fills them with controls at fixed pixel positions, guided by the variant, measures and logos a
 * derived class hands over. One routine draws the last three bands, told apart by a suffix that
 * also ends most of their control names: none, "2" and "3". The value controls start empty; Label,
 * Memo and Imagem find them by name afterwards, so a name is as much a part of the interface as a
 * method is.
 */
#include "boleto/slips/beBoletoForm.h"

#include "platform/core/exceptions.h"

#include <QPainter>
#include <cmath>

namespace korvel {

using namespace report;

namespace {

constexpr int W = 718;   // 190 mm at 96 dpi
constexpr int RX = 530;  // left edge of the right-hand column
// 188 pixels, what is left of the page width beside the main column.
constexpr int RW = W - RX;

// Rounds to the nearest pixel, so that sizes given in millimetres can be mixed with the literal
// pixel coordinates below.
int Px(double mm) { return int(std::lround(mm * PxPerMm)); }

QFont Arial(int pontos, bool negrito = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

// The logo artwork: the bank's word in white on its colour, as wide as the bank box.
QImage DesenharLogo(const TLogoBanco& logo)
{
    // Exactly twice the 146 by 26 box that montarLogos gives the picture, so stretching keeps its
    // proportions. A change to one size needs the same change to the other.
    QImage img(292, 52, QImage::Format_RGB32);
    img.fill(logo.Cor);
    QPainter p(&img);
    p.setPen(Qt::white);
    QFont f = Arial(20, true);
    // Replaces the 20 points set just before: the letters must fit an image 52 pixels high,
    // whatever the resolution.
    f.setPixelSize(34);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, logo.Nome);
    return img;
}

} // namespace

TBoletoForm::TBoletoForm(TVarianteBoleto variante, const Medidas& medidas, std::vector<TLogoBanco> logos)
    : TQuickRep(nullptr), variante_(variante), medidas_(medidas), logos_(std::move(logos))
{
    Page.TopMargin = 5.0;
    Page.BottomMargin = 0.0;
    Page.LeftMargin = 10.0;
    Page.RightMargin = 10.0;
    PrintIfEmpty = true;
    ShowPrintDialog = false;
    PrinterSettings.Copies = 1;
    // The unregistered form keeps the preview settings it inherits.
    if (variante != vbSemRegistro) {
        PreviewOptions.Maximized = false;
        PreviewOptions.Width = 500;
        PreviewOptions.Height = 500;
        PreviewOptions.Zoom = zmWholePage;
    }

    // The bands are created in the order in which the slip's parts follow each other. Their
    // heights must be set before the montar calls below, because the cutting lines are placed by
    // counting back from the band's height.
    QRBandComprovanteEntrega = CreateBand(rbTitle);
    QRBandComprovanteEntrega->Name = QStringLiteral("QRBandComprovanteEntrega");
    QRBandComprovanteEntrega->Height = Px(49.5);
    QRSubDetail1 = CreateSubDetail();
    QRSubDetail1->Name = QStringLiteral("QRSubDetail1");
    // Both sub-details hang on the delivery receipt's band as their master.
    QRSubDetail1->Master = QRBandComprovanteEntrega;
    QRSubDetail1->Height = Px(medidas.Recibo);
    QRFichaRegistro = CreateSubDetail();
    QRFichaRegistro->Name = QStringLiteral("QRFichaRegistro");
    QRFichaRegistro->Master = QRBandComprovanteEntrega;
    QRFichaRegistro->Height = Px(medidas.Ficha);
    bandDetalhe = CreateBand(rbSummary);
    bandDetalhe->Name = QStringLiteral("bandDetalhe");
    bandDetalhe->Height = Px(medidas.Compensacao);

    montarEntrega(QRBandComprovanteEntrega);
    // The suffix tells montarGrade which slip to draw and keeps the names apart, since the three
    // grids repeat the same boxes.
    montarGrade(QRSubDetail1, QString());
    montarGrade(QRFichaRegistro, QStringLiteral("2"));
    montarGrade(bandDetalhe, QStringLiteral("3"));
}

TBoletoForm::~TBoletoForm() = default;

// Searches the bands in turn and gives the first match, so a name used twice would hide its second
// control. A missing name is an error here; Existe asks the same question without raising one,
// which suits controls found in some variants only, such as txtChaveASBACE1.
TQRPrintable* TBoletoForm::Controle(const QString& nome) const
{
    for (const auto& b : Bands())
        if (TQRPrintable* p = b->Find(nome))
            return p;
    throw Exception(QStringLiteral("O formulário não tem o controle %1").arg(nome));
}

bool TBoletoForm::Existe(const QString& nome) const
{
    for (const auto& b : Bands())
        if (b->Find(nome))
            return true;
    return false;
}

template <class T>
static T* Como(TQRPrintable* p, const QString& nome)
{
    // The cast gives null when the control is of another class. Throwing with the name stops a
    // wrong request here, before a null pointer is used.
    auto* t = dynamic_cast<T*>(p);
    if (!t)
        throw Exception(QStringLiteral("O controle %1 não é do tipo esperado").arg(nome));
    return t;
}

TQRLabel* TBoletoForm::Label(const QString& nome) const { return Como<TQRLabel>(Controle(nome), nome); }
TQRMemo* TBoletoForm::Memo(const QString& nome) const { return Como<TQRMemo>(Controle(nome), nome); }
TQRImage* TBoletoForm::Imagem(const QString& nome) const { return Como<TQRImage>(Controle(nome), nome); }

// The one place where picture names are formed: montarLogos names the controls with it, so a
// lookup by the same bank and suffix finds them.
QString TBoletoForm::NomeLogo(const QString& banco, const QString& sufixo) const
{
    for (const TLogoBanco& l : logos_) {
        if (l.Banco != banco)
            continue;
        // For such an entry the compensation slip's picture is imgNomeBanco03, not imgNomeBanco3;
        // the receipt's is plain imgNomeBanco.
        if (l.Marca.isEmpty())  // the "399" pictures carry no brand word
            return QStringLiteral("imgNomeBanco") + (sufixo == QLatin1String("3") ? QStringLiteral("03") : sufixo);
        // Bank 341 on the registration slip gives imgNomeBancoItau2.
        return QStringLiteral("imgNomeBanco") + l.Marca + sufixo;
    }
    // Empty when this form has no logo for the bank, which is not treated as an error here.
    return QString();
}

TQRLabel* TBoletoForm::texto(TQRBand* b, const QString& nome, const QString& caption, int x, int y, int w, int h,
                             int pontos, bool negrito, TAlignment alinhamento)
{
    auto* l = b->Add<TQRLabel>();
    l->Name = nome;
    l->Left = x;
    l->Top = y;
    l->Width = w;
    l->Height = h;
    // The box keeps the given size whatever caption is set later; right-justified and centred
    // texts need that to stay lined up with their frames.
    l->AutoSize = false;
    l->Font = Arial(pontos, negrito);
    l->Alignment = alinhamento;
    l->Caption = caption;
    return l;
}

// The shape gets no name, so it is not meant to be looked up later. Rules are drawn as shapes one
// pixel wide or high.
void TBoletoForm::linha(TQRBand* b, int x, int y, int w, int h, TQRShapeType tipo, Qt::PenStyle estilo)
{
    auto* s = b->Add<TQRShape>();
    s->Left = x;
    s->Top = y;
    s->Width = w;
    s->Height = h;
    s->Shape = tipo;
    s->Pen = QPen(Qt::black, 1, estilo);
}

// Draws a frame with a small legend at its top and an empty value below, and returns the value's
// label. In a box 26 high the value starts 10 pixels down and is 15 high, ending one pixel above
// the frame's bottom; a box must therefore be more than 11 high.
TQRLabel* TBoletoForm::caixa(TQRBand* b, int x, int y, int w, int h, const QString& legenda,
                             const QString& nomeLegenda, const QString& nomeValor, int pontos, bool negrito,
                             TAlignment alinhamento)
{
    linha(b, x, y, w, h, qrsRectangle);
    texto(b, nomeLegenda, legenda, x + 2, y + 1, w - 4, 9, 5);
    return texto(b, nomeValor, QString(), x + 3, y + 10, w - 6, h - 11, pontos, negrito, alinhamento);
}

void TBoletoForm::montarLogos(TQRBand* b, const QString& s)
{
    // The pictures lie on top of each other in the place of txtNomeBanco, and all start disabled.
    // Whoever fills the slip should enable just the one of its bank, or several would print in the
    // same spot.
    for (const TLogoBanco& l : logos_) {
        auto* img = b->Add<TQRImage>();
        // NomeLogo stops at the first entry of a bank, so a bank listed twice would yield two
        // controls with one name.
        img->Name = NomeLogo(l.Banco, s);
        img->Left = 2;
        img->Top = 2;
        img->Width = 146;
        img->Height = 26;
        img->Stretch = true;
        img->Enabled = false;
        img->Picture = DesenharLogo(l);
    }
}

// The strip above the grid: name or logo on the left, then the bank code between the rules at 150
// and 217. It closes with the line at 29, and the first row of boxes starts right below, at 30.
void TBoletoForm::montarCabecalho(TQRBand* b, const QString& s)
{
    texto(b, QStringLiteral("txtNomeBanco") + s, QString(), 2, 6, 146, 22, 10, true);
    montarLogos(b, s);
    linha(b, 150, 2, 1, 28, qrsVertLine);
    texto(b, QStringLiteral("txtCodigoBanco") + s, QString(), 152, 5, 64, 24, 14, true, taCenter);
    linha(b, 217, 2, 1, 28, qrsVertLine);
    linha(b, 0, 29, W, 1, qrsHorLine);
}

void TBoletoForm::montarEntrega(TQRBand* b)
{
    const QString s = QStringLiteral("Entrega");
    montarCabecalho(b, s);
    texto(b, QStringLiteral("lblComprovanteEntrega"), QStringLiteral("Comprovante de Entrega"), 230, 10, W - 232, 18,
          10, true, taRightJustify);
    // Three rows of boxes, 26 high, start at 30, 56 and 82 and end at 108, where the courier's
    // part begins.
    caixa(b, 0, 30, 360, 26, QStringLiteral("Beneficiário"), "lblNomeCedente" + s, "txtNomeCedente" + s);
    caixa(b, 360, 30, 170, 26, QStringLiteral("Agência/Código Beneficiário"), "lblAgenciaCodigoCedente" + s,
          "txtAgenciaCodigoCedente" + s);
    caixa(b, RX, 30, RW, 26, QStringLiteral("Nosso Número"), "lblNossoNumero" + s, "txtNossoNumero" + s, 8, false,
          taRightJustify);
    caixa(b, 0, 56, 360, 26, QStringLiteral("Pagador"), "lblSacadoNome" + s, "txtSacadoNome" + s);
    caixa(b, 360, 56, 90, 26, QStringLiteral("Vencimento"), "lblDataVencimento" + s, "txtDataVencimento" + s);
    caixa(b, 450, 56, 80, 26, QStringLiteral("N. do Documento"), "lblNumeroDocumento" + s,
          "txtNumeroDocumento" + s);
    caixa(b, RX, 56, 60, 26, QStringLiteral("Espécie Moeda"), "lblEspecieMoeda" + s, "txtEspecieMoeda" + s);
    caixa(b, RX + 60, 56, RW - 60, 26, QStringLiteral("Valor do Documento"), "lblValorDocumento" + s,
          "txtValorDocumento" + s, 8, false, taRightJustify);
    caixa(b, 0, 82, RX, 26, QStringLiteral("Local de Pagamento"), "lblLocalPagamento" + s, "txtLocalPagamento" + s);
    caixa(b, RX, 82, RW, 26, QStringLiteral("Data Processamento"), "lblDataProcessamento" + s,
          "txtDataProcessamento" + s);
    // The courier's part: receipt, dates, signature and the reasons for a failed delivery.
    linha(b, 0, 108, W, 68, qrsRectangle);
    texto(b, "lblRecebi" + s, QStringLiteral("Recebi(emos) o bloqueto"), 3, 110, 170, 10, 6);
    texto(b, "lblData1" + s, QStringLiteral("Data"), 3, 142, 60, 10, 6);
    texto(b, "lblAssinatura" + s, QStringLiteral("Assinatura"), 70, 142, 100, 10, 6);
    texto(b, "lblData2" + s, QStringLiteral("Data"), 180, 110, 60, 10, 6);
    texto(b, "lblEntregador" + s, QStringLiteral("Entregador"), 180, 142, 100, 10, 6);
    linha(b, 175, 108, 1, 68, qrsVertLine);
    linha(b, 340, 108, 1, 68, qrsVertLine);
    texto(b, "lblMotivos" + s, QStringLiteral("Motivos de não entrega(para uso da empresa entregadora)"), 344, 110,
          370, 10, 6);
    const QStringList motivos = {
        QStringLiteral("(  ) Mudou-se"), QStringLiteral("(  ) Recusado"), QStringLiteral("(  ) Desconhecido"),
        QStringLiteral("(  ) Ausente"), QStringLiteral("(  ) Não Procurado"),
        QStringLiteral("(  ) Endereço insuficiente"), QStringLiteral("(  ) Não existe n. indicado"),
        QStringLiteral("(  ) Falecido"), QStringLiteral("(  ) Outros(anotar no verso)")};
    // The nine reasons fill three columns from top to bottom: i / 3 is the column and i % 3 the
    // row. The fifth has i = 4, so it lands in column 1, row 1, at 469 by 140. The last column
    // starts at 594 and ends at 718, exactly the page width, so a tenth reason would fall outside.
    for (int i = 0; i < motivos.size(); ++i)
        texto(b, QStringLiteral("lblMotivo%1").arg(i + 1) + s, motivos[i], 344 + (i / 3) * 125, 124 + (i % 3) * 16,
              124, 12, 6);
    // The line to cut along. The courier's box ends at 176, so the band must be more than 182 high
    // for the line to clear it.
    linha(b, 0, b->Height - 6, W, 1, qrsHorLine, Qt::DotLine);
}

void TBoletoForm::montarGrade(TQRBand* b, const QString& s)
{
    // The suffix is the only sign of which slip is being drawn. A new one would need a flag of its
    // own, as the tests below treat what is neither receipt nor compensation slip as the
    // registration slip.
    const bool recibo = s.isEmpty(), ficha = s == QLatin1String("2"), compensacao = s == QLatin1String("3");
    const bool semRegistro = variante_ == vbSemRegistro, v104 = variante_ == vb104;
    // Picks the older wording on the unregistered form only; a null second text falls back to the
    // general one.
    auto cap = [&](const char* geral, const char* antigo) {
        return QString::fromUtf8(semRegistro && antigo ? antigo : geral);
    };

    montarCabecalho(b, s);
    if (compensacao) {
        texto(b, "txtLinhaDigitavel3", QString(), 222, 9, W - 224, 18, 11, true, taRightJustify);
    } else if (recibo) {
        if (semRegistro) {
            texto(b, "lblCNR", QStringLiteral("CNR - COBRANÇA NÃO REGISTRADA"), 222, 10, W - 224, 18, 10, true,
                  taRightJustify);
        } else if (v104) {
            // This variant's receipt names the control with a 4, so code that fills it cannot use
            // the general form's txtLinhaDigitavel.
            texto(b, "txtLinhaDigitavel4", QString(), 222, 9, W - 224, 18, 11, true, taRightJustify);
        } else {
            texto(b, "lblReciboPagador", QString(), 222, 1, W - 224, 9, 5, false, taRightJustify);
            // This label and the title below it take nearly the same place. The label starts empty
            // and the title filled, so when the digit line is set the title has to be cleared or
            // hidden, or the two print over each other.
            texto(b, "txtLinhaDigitavel", QString(), 222, 9, W - 224, 18, 11, true, taRightJustify);
            texto(b, "lblReciboSacado", QStringLiteral("Recibo do Pagador"), 222, 10, W - 224, 18, 10, true,
                  taRightJustify);
        }
    } else {
        texto(b, "lblFichaRegistro", QStringLiteral("Ficha de Registro"), 222, 10, W - 224, 18, 10, true,
              taRightJustify);
    }

    // The tops of the rows follow from one another. The receipt gets 59, 87, 113, 139 and 269; the
    // registration slip, whose first row is two pixels lower in height, gets 57, 85, 111, 137 and
    // 267.
    const int r2 = ficha ? 57 : 59;
    const int r3 = r2 + 28, r4 = r3 + 26, r5 = r4 + 26;
    // Twenty pixels less on the compensation slip, so its payer block starts at 249 and leaves
    // more room for the bar code underneath.
    const int instr = compensacao ? 110 : 130;
    const int r6 = r5 + instr;

    // Row 1: place of payment and due date (with the instalment beside it on the unregistered form).
    caixa(b, 0, 30, RX, r2 - 30, QStringLiteral("Local de Pagamento"), "lblLocalPagamento" + s,
          "txtLocalPagamento" + s);
    // The column of 188 pixels is shared here: 50 for the instalment and 138 for the due date.
    if (semRegistro) {
        const QString n = recibo ? QStringLiteral("txtParcela") : QStringLiteral("txtParcela") + s;
        caixa(b, RX, 30, 50, r2 - 30, QStringLiteral("Parcela"), "lblParcela" + s, n, 8, false, taCenter);
        caixa(b, RX + 50, 30, RW - 50, r2 - 30, QStringLiteral("Vencimento"), "lblDataVencimento" + s,
              "txtDataVencimento" + s, 9, true, taRightJustify);
    } else {
        caixa(b, RX, 30, RW, r2 - 30, QStringLiteral("Vencimento"), "lblDataVencimento" + s, "txtDataVencimento" + s,
              9, true, taRightJustify);
    }

    // Row 2: beneficiary, its address and the agency/beneficiary code.
    linha(b, 0, r2, RX, 28, qrsRectangle);
    texto(b, "lblNomeCedente" + s, cap("Beneficiário", "Cedente"), 2, r2 + 4, 44, 9, 5);
    // The unregistered form splits the beneficiary's address over two controls, street and postal
    // code; the other variants have a single txtEnderecoCedente. Code that fills the address has
    // to know which of them exist.
    if (semRegistro) {
        texto(b, "txtNomeCedente" + s, QString(), 48, r2 + 2, RX - 52, 11, 7);
        texto(b, "txtCedenteRuaNumeroComplementoBairro" + s, QString(), 48, r2 + 13, 330, 7, 5);
        texto(b, "txtCedenteCEPEstado" + s, QString(), 48, r2 + 20, 330, 7, 5);
        if (recibo) {
            // The address lines end at 378, which keeps them clear of this rule at 400.
            linha(b, 400, r2, 1, 28, qrsVertLine);
            texto(b, "lblParaUsoBanco", QStringLiteral("Para Uso do Banco"), 402, r2 + 1, 120, 9, 5);
        }
    } else {
        texto(b, "txtNomeCedente" + s, QString(), 48, r2 + 2, RX - 52, 11, 7);
        texto(b, "txtEnderecoCedente" + s, QString(), 48, r2 + 15, RX - 52, 9, 5);
    }
    QString agencia = recibo && !semRegistro ? QStringLiteral("Agência/Código Beneficiario")
                                             : cap("Agência/Código Beneficiário", "Agência/Código Cedente");
    caixa(b, RX, r2, RW, 28, agencia, "lblAgenciaCodigoCedente" + s, "txtAgenciaCodigoCedente" + s, 8, false,
          taRightJustify);

    // Row 3: document data and our-number.
    caixa(b, 0, r3, 100, 26, cap("Data do Documento", "Data de Emissão"), "lblDataDocumento" + s,
          "txtDataDocumento" + s);
    // Within the row a box starts where the one before it ends: 0, 100, 230, 300, 350 and RX.
    // Widening one means moving those to its right.
    caixa(b, 100, r3, 130, 26, QStringLiteral("Número do Documento"), "lblNumeroDocumento" + s,
          "txtNumeroDocumento" + s);
    caixa(b, 230, r3, 70, 26, QStringLiteral("Espécie Doc."), "lblEspecieDocumento" + s, "txtEspecieDocumento" + s,
          8, false, taCenter);
    caixa(b, 300, r3, 50, 26, QStringLiteral("Aceite"), "lblAceite" + s, "txtAceite" + s, 8, false, taCenter);
    caixa(b, 350, r3, RX - 350, 26, QStringLiteral("Data do Processamento"), "lblDataProcessamento" + s,
          "txtDataProcessamento" + s);
    caixa(b, RX, r3, RW, 26, QStringLiteral("Nosso Número"), "lblNossoNumero" + s, "txtNossoNumero" + s, 8, false,
          taRightJustify);

    // Row 4: bank use, CIP, portfolio, currency and the document's amount.
    const bool cip = variante_ == vbGeral || variante_ == vb021;
    // Takes over the 50 pixels of the CIP box on variants without one, so that Carteira starts at
    // 140 on all of them.
    caixa(b, 0, r4, cip ? 90 : 140, 26, QStringLiteral("Uso do Banco"), "lblUsoBanco" + s, "txtUsoBanco" + s);
    if (cip) {
        // The registration slip departs from the suffix pattern: its control is txtCip2, while the
        // other two slips have txtCIP and txtCIP3.
        const QString nome = ficha ? QStringLiteral("txtCip2") : QStringLiteral("txtCIP") + s;
        caixa(b, 90, r4, 50, 26, QStringLiteral("CIP"), "lblCIP" + s, nome, 8, false, taCenter);
    }
    caixa(b, 140, r4, 70, 26, QStringLiteral("Carteira"), "lblCarteira" + s, "txtCarteira" + s, 8, false, taCenter);
    caixa(b, 210, r4, 60, 26, v104 ? QStringLiteral("Espécie Moeda") : QStringLiteral("Espécie"),
          "lblEspecieMoeda" + s, "txtEspecieMoeda" + s, 8, false, taCenter);
    caixa(b, 270, r4, 110, 26, v104 ? QStringLiteral("Quantidade Moeda ") : QStringLiteral("Quantidade"),
          "lblQuantidadeMoeda" + s, "txtQuantidadeMoeda" + s);
    caixa(b, 380, r4, RX - 380, 26, v104 ? QStringLiteral("xValor") : QStringLiteral("Valor"), "lblValorMoeda" + s,
          "txtValorMoeda" + s);
    caixa(b, RX, r4, RW, 26, QStringLiteral("(=) Valor do Documento"), "lblValorDocumento" + s,
          "txtValorDocumento" + s, 9, true, taRightJustify);

    montarInstrucoes(b, s, r5, instr);

    // The payer block is shorter on the registration slip, so it reports where it ends and the
    // foot is placed from there.
    const int fim = montarPagador(b, s, r6);

    montarAutenticacao(b, s, fim);
}

// Row 5: the instructions and the amount boxes of the right-hand column.
void TBoletoForm::montarInstrucoes(TQRBand* b, const QString& s, int r5, int instr)
{
    const bool v104 = variante_ == vb104;
    linha(b, 0, r5, RX, instr, qrsRectangle);
    // Created without a caption, unlike the legends of the boxes, so its text has to be set along
    // with the values.
    texto(b, "lblInstrucoes" + s, QString(), 2, r5 + 1, RX - 4, 9, 5);
    auto* memo = b->Add<TQRMemo>();
    memo->Name = "txtInstrucoes" + s;
    memo->Left = 4;
    memo->Top = r5 + 11;
    memo->Width = RX - 8;
    memo->Height = instr - 13;
    // A long text does not make the memo grow, which would push it over the payer block below.
    memo->AutoSize = false;
    memo->Font = Arial(7);
    // 130 gives boxes 26 high and 110 gives 22. Both divide evenly; for another height the last
    // box takes the remainder, so the column still ends level with the instructions: 112 would
    // give four of 22 and one of 24.
    const int alt = instr / 5;
    // The second column is bank 104's wording, not the older captions of the unregistered form.
    const char* legendas[5][2] = {
        {"(-) Desconto/Abatimento", "(-) Desconto"},
        {"(-) Outras Deduções", "(-) Outras Deduções/Abatimentos"},
        {"(+) Mora/Multa", "(+) Mora/Multa/Juros"},
        {"(+) Outros Acréscimos", "(+) Outros Acréscimos"},
        {"(=) Valor Cobrado", "(=) Valor Cobrado"}};
    // Runs parallel to legendas, so the two must keep the same order. The names ending in B are
    // the second box of their kind: other deductions and other additions.
    const char* nomes[5] = {"ValorDescontoAbatimento", "ValorDescontoAbatimentoB", "ValorMoraMulta",
                            "ValorMoraMultaB", "ValorCobrado"};
    for (int i = 0; i < 5; ++i)
        caixa(b, RX, r5 + i * alt, RW, i == 4 ? instr - 4 * alt : alt, QString::fromUtf8(legendas[i][v104 ? 1 : 0]),
              QStringLiteral("lbl") + nomes[i] + s, QStringLiteral("txt") + nomes[i] + s, 8, false, taRightJustify);
}

// Row 6: the payer, its tax number, the write-off code and the guarantor; gives where it ends.
int TBoletoForm::montarPagador(TQRBand* b, const QString& s, int r6)
{
    const bool recibo = s.isEmpty(), ficha = s == QLatin1String("2");
    auto cap = [&](const char* geral, const char* antigo) {
        return QString::fromUtf8(variante_ == vbSemRegistro && antigo ? antigo : geral);
    };
    const bool avalista = !ficha;
    // Without the guarantor line the block is 44 high. With it, the line runs from 36 to 47 below
    // the top and needs the 52.
    const int alturaPagador = avalista ? 52 : 44;
    linha(b, 0, r6, W, alturaPagador, qrsRectangle);
    texto(b, "lblSacado" + s, cap("Pagador", "Sacado"), 2, r6 + 2, 44, 9, 5);
    texto(b, "txtSacadoNome" + s, QString(), 48, r6 + 2, RX - 52, 11, 7, true);
    texto(b, "txtSacadoRuaNumeroComplemento" + s, QString(), 48, r6 + 13, RX - 52, 10, 6);
    texto(b, "txtSacadoCEPBairroCidadeEstado" + s, QString(), 48, r6 + 23, RX - 52, 10, 6);
    texto(b, "lblSacadoCPFCGC" + s, cap("CPF/CNPJ do Pagador", "CPF/CNPJ do Sacado"), RX + 2, r6 + 1, RW - 4, 8, 5);
    texto(b, "txtSacadoCPFCGC" + s, QString(), RX + 2, r6 + 9, RW - 4, 10, 7);
    texto(b, "lblCodigoBaixa" + s, QStringLiteral("Código de Baixa"), RX + 2, r6 + 20, 60, 9, 5);
    texto(b, "txtCodigoBaixa" + s, QString(), RX + 62, r6 + 20, RW - 64, 10, 7);
    if (variante_ == vb021) {
        // Here the receipt has a suffix too: the names are txtChaveASBACE1, 2 and 3, whereas the
        // receipt's other controls have none.
        const QString n = QStringLiteral("txtChaveASBACE") + (recibo ? "1" : ficha ? "2" : "3");
        texto(b, n, QString(), RX + 2, r6 + 31, RW - 4, 10, 6);
    }
    if (avalista) {
        texto(b, "lblSacadoAvalista" + s, QStringLiteral("Sacador / Avalista "), 2, r6 + 37, 80, 10, 5);
        texto(b, "txtSacadoAvalistaNome" + s, QString(), 84, r6 + 36, 360, 11, 7);
        texto(b, "txtSacadoAvalistaCPFCGC" + s, QString(), 450, r6 + 36, 260, 11, 7);
    }
    return r6 + alturaPagador;
}

// Below the grid: the receipt's authentication and cheque notes, or the compensation slip's
// authentication and bar code, or the cutting line.
void TBoletoForm::montarAutenticacao(TQRBand* b, const QString& s, int fim)
{
    const bool recibo = s.isEmpty(), compensacao = s == QLatin1String("3");
    const bool v104 = variante_ == vb104;
    auto cap = [&](const char* geral, const char* antigo) {
        return QString::fromUtf8(variante_ == vbSemRegistro && antigo ? antigo : geral);
    };
    if (recibo) {
        texto(b, "lblAutenticacao", QStringLiteral("Autenticação mecânica"), 480, fim + 2, W - 482, 9, 6, false,
              taRightJustify);
        texto(b, "lblCheque1", QStringLiteral("Recebimento através do cheque núm.                             do banco"),
              2, fim + 2, 420, 9, 6);
        texto(b, "lblCheque2", QStringLiteral("Esta quitação só terá validade após o pagamento do cheque pelo"), 2,
              fim + 11, 420, 9, 6);
        texto(b, "lblCheque3", cap("banco pagador.", "banco sacado."), 2, fim + 20, 420, 9, 6);
        // The notice takes the 30 pixels from fim + 1, and its width of 470 stops short of the
        // authentication caption at 480. The cheque captions, already placed at fim + 2, are then
        // moved below it by the last digit of their names: lblCheque2 goes to fim + 32 + 9. They
        // must therefore exist before this block runs and keep a name that ends in their number.
        if (v104) {
            auto* aviso = b->Add<TQRMemo>();
            aviso->Name = QStringLiteral("QRMemo1");
            aviso->Left = 2;
            aviso->Top = fim + 1;
            aviso->Width = 470;
            aviso->Height = 30;
            aviso->AutoSize = false;
            aviso->Font = Arial(5);
            aviso->Lines = {QStringLiteral("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)"),
                            QStringLiteral("Para pessoas com deficiência auditiva ou de fala: 0800 726 2492"),
                            QStringLiteral("Ouvidoria: 0800 725 7474 - caixa.gov.br")};
            // The notice takes the cheque captions' place at the foot of this form's receipt.
            for (const char* n : {"lblCheque1", "lblCheque2", "lblCheque3"})
                b->Find(QString::fromLatin1(n))->Top = fim + 32 + (QString::fromLatin1(n).back().digitValue() - 1) * 9;
        }
    }
    if (compensacao) {
        texto(b, "lblAutenticacao3", QStringLiteral("Autenticação mecânica - Ficha de Compensação"), 420, fim + 2,
              W - 422, 9, 6, false, taRightJustify);
        // The bar code's own picture, stretched to its box.
        auto* cb = b->Add<TQRImage>();
        // The picture itself is supplied later under this name. Its top is a fixed distance from
        // the band's top, not from fim, so rows made taller above must still end before 83.6 mm.
        cb->Name = QStringLiteral("imgCodigoBarras3");
        cb->Left = Px(medidas_.CodigoBarrasEsquerda);
        cb->Top = Px(83.6);
        cb->Width = Px(medidas_.CodigoBarrasLargura);
        cb->Height = Px(medidas_.CodigoBarrasAltura);
        cb->Stretch = true;
    } else {
        // The receipt and the registration slip each have another slip after them, so they end in
        // a line to cut along; the compensation slip is the last and has none.
        linha(b, 0, b->Height - 5, W, 1, qrsHorLine, Qt::DotLine);
    }
}

} // namespace korvel
