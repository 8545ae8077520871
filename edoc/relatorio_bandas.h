#pragma once
// The small pieces the conference reports of issued documents and the manager's papers are drawn
// with on our banded report engine: captions, data fields, lines, boxes and boxed fields in the
// DANFE's fonts, and the bands every such report lays out alike (its page, the group of one
// document, the logo, the conference mark, the sub-reports with their title bands, the bill of
// duplicates).
#include "platform/report/report.h"

#include <QColor>
#include <QFont>

#include <cstddef>
#include <functional>

namespace korvel::edoc::bandas {

using namespace korvel::report;

inline QFont fonte(int pontos, bool negrito = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

inline TQRLabel* rotulo(TQRBand* banda, const QString& texto, int x, int y, int largura, int pontos = 6, bool negrito = false)
{
    auto* l = banda->Add<TQRLabel>();
    l->Caption = texto;
    l->Left = x;
    l->Top = y;
    l->Width = largura;
    l->Height = pontos * 2 + 3;
    l->AutoSize = false;
    l->Font = fonte(pontos, negrito);
    return l;
}

inline TQRDBText* dado(TQRBand* banda, TDataSet* ds, const char* coluna, int x, int y, int largura, int pontos = 8,
                TAlignment alinhamento = taLeftJustify, const char* mascara = "")
{
    auto* t = banda->Add<TQRDBText>();
    t->Name = QString::fromLatin1(coluna);
    t->DataSet = ds;
    t->DataField = QString::fromLatin1(coluna);
    t->Mask = QString::fromLatin1(mascara);
    t->Left = x;
    t->Top = y;
    t->Width = largura;
    t->Height = pontos * 2 + 3;
    t->AutoSize = false;
    t->Alignment = alinhamento;
    t->Font = fonte(pontos);
    return t;
}

// One column of a grid of data: its bold title in the header band, its field in the detail band.
struct Coluna {
    const char* titulo;
    const char* campo;
    int x, largura;
    TAlignment alinhamento;
    const char* mascara;
};

// The grid's columns laid out: titles at yTitulo of `titulos`, fields at yDado of `linhas`.
template <std::size_t N>
void colunas(TQRBand* titulos, int yTitulo, int pontosTitulo, TQRBand* linhas, TDataSet* ds, int yDado, int pontosDado,
             const Coluna (&lista)[N])
{
    for (const Coluna& c : lista) {
        rotulo(titulos, QString::fromUtf8(c.titulo), c.x, yTitulo, c.largura, pontosTitulo, true)->Alignment = c.alinhamento;
        dado(linhas, ds, c.campo, c.x, yDado, c.largura, pontosDado, c.alinhamento, c.mascara);
    }
}

inline void caixa(TQRBand* banda, int x, int y, int largura, int altura)
{
    auto* s = banda->Add<TQRShape>();
    s->Shape = qrsRectangle;
    s->Left = x;
    s->Top = y;
    s->Width = largura;
    s->Height = altura;
}

// A boxed field: its caption small at the top, the value below.
inline void campoCaixa(TQRBand* banda, TDataSet* ds, const QString& titulo, const char* coluna, int x, int y, int largura,
                TAlignment alinhamento = taLeftJustify, const char* mascara = "")
{
    caixa(banda, x, y, largura, 30);
    rotulo(banda, titulo, x + 3, y + 1, largura - 6);
    dado(banda, ds, coluna, x + 3, y + 12, largura - 6, 8, alinhamento, mascara);
}

// A thin horizontal line, as under a signature.
inline void linhaHorizontal(TQRBand* banda, int x, int y, int largura)
{
    auto* s = banda->Add<TQRShape>();
    s->Shape = qrsHorLine;
    s->Left = x;
    s->Top = y;
    s->Width = largura;
    s->Height = 1;
}

inline constexpr const char* kMoeda = "#,##0.00";

// A conference report over the documents' query: nothing printed when it is empty, 6.35 mm margins.
inline void paginaConferencia(TQuickRep* r, TDataSet* documentos)
{
    r->DataSet = documentos;
    r->Page.TopMargin = r->Page.BottomMargin = r->Page.LeftMargin = r->Page.RightMargin = 6.35;
    r->PrintIfEmpty = false;
}

// The group of one document, a new one for each value of the expression.
inline TQRGroup* grupoDocumento(TQuickRep* r, const QString& nome, const QString& expressao, int altura, std::function<void()> antes)
{
    auto* g = r->CreateGroup();
    g->Name = nome;
    g->Expression = expressao;
    g->Height = altura;
    g->BeforePrint = [antes = std::move(antes)](TQRBand*, bool&) { antes(); };
    return g;
}

// The company's logo, stretched into its place; the report loads it before printing.
inline TQRImage* logotipo(TQRBand* banda, const QString& nome, int x, int y, int largura, int altura)
{
    auto* i = banda->Add<TQRImage>();
    i->Name = nome;
    i->Left = x;
    i->Top = y;
    i->Width = largura;
    i->Height = altura;
    i->Stretch = true;
    return i;
}

// The conference mark: large light-grey bold text, centred over the band's width.
inline TQRLabel* marcaConferencia(TQRBand* banda, const QString& nome, const QString& texto, int y, int largura, int pontos, int altura)
{
    auto* l = rotulo(banda, texto, 0, y, largura, pontos, true);
    l->Name = nome;
    l->Alignment = taCenter;
    l->FontColor = QColor(190, 190, 190);
    l->Height = altura;
    return l;
}

// A band of the document's rows with nothing of its own, whose printing opens a sub-report's rows.
inline TQRBand* faixaDetalhe(TQuickRep* r, const QString& nome, std::function<void()> antes)
{
    auto* d = r->CreateBand(rbDetail);
    d->Name = nome;
    d->Height = 4;
    d->BeforePrint = [antes = std::move(antes)](TQRBand*, bool&) { antes(); };
    return d;
}

// The rows of a query under their master band.
inline TQRSubDetail* subRelatorio(TQuickRep* r, const QString& nome, TDataSet* ds, TQRBand* mestre, int altura)
{
    auto* s = r->CreateSubDetail();
    s->Name = nome;
    s->DataSet = ds;
    s->Master = mestre;
    s->Height = altura;
    return s;
}

// A sub-report's header band with its bold title at the top.
inline TQRBand* faixaTitulo(TQuickRep* r, const QString& nome, int altura, const QString& titulo, int y, int largura)
{
    auto* b = r->CreateBand(rbGroupHeader);
    b->Name = nome;
    b->Height = altura;
    rotulo(b, titulo, 0, y, largura, 7, true);
    return b;
}

// The bill: one line per duplicate (number, due date, amount) under the document's group, below a
// header band titled "Fatura" whose column titles stand at yTitulos.
inline TQRSubDetail* duplicatas(TQuickRep* r, const QString& nome, const QString& nomeTitulo, TDataSet* ds, TQRBand* mestre, int altura,
                                int alturaTitulo, int yTitulos)
{
    auto* fatura = subRelatorio(r, nome, ds, mestre, altura);
    auto* topo = faixaTitulo(r, nomeTitulo, alturaTitulo, QStringLiteral("Fatura"), 2, 100);
    const Coluna lista[] = {
        {"Duplicata", "NDUP", 0, 100, taLeftJustify, ""},
        {"Vencimento", "DATA_VENCIMENTO", 110, 100, taLeftJustify, ""},
        {"Valor", "VDUP", 220, 80, taRightJustify, kMoeda},
    };
    colunas(topo, yTitulos, 6, fatura, ds, 0, 7, lista);
    fatura->HeaderBand = topo;
    return fatura;
}

// An NF-e's items: one line per item under the detail band, below a header band titled "Dados do
// Produto / Serviço" that holds the columns' titles.
template <std::size_t N>
TQRSubDetail* itensDocumento(TQuickRep* r, TDataSet* ds, TQRBand* detalhe, const Coluna (&lista)[N])
{
    auto* itens = subRelatorio(r, QStringLiteral("ppSubReportItens"), ds, detalhe, 16);
    auto* topo = faixaTitulo(r, QStringLiteral("ppItensTitulo"), 30, QStringLiteral("Dados do Produto / Serviço"), 2, 200);
    colunas(topo, 16, 5, itens, ds, 0, 6, lista);
    itens->HeaderBand = topo;
    return itens;
}

// The footer that closes the document's group, headed "Dados Adicionais".
inline TQRBand* rodapeDadosAdicionais(TQuickRep* r, TQRGroup* grupo, int altura)
{
    auto* rodape = r->CreateBand(rbGroupFooter);
    rodape->Name = QStringLiteral("ppGroupFooterBand2");
    rodape->Height = altura;
    grupo->FooterBand = rodape;
    rotulo(rodape, QStringLiteral("Dados Adicionais"), 0, 4, 200, 7, true);
    return rodape;
}

} // namespace korvel::edoc::bandas
