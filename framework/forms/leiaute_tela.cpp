#include "framework/forms/leiaute_tela.h"

#include "platform/core/exceptions.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"

#include <QHash>

namespace korvel::framework {

using namespace korvel::ui;

namespace {

class Construtor {
public:
    explicit Construtor(QWidget* form) : form_(form) {}

    void monta(const ItemLeiaute& i)
    {
        QWidget* pai = procura(i.pai);
        TControl* c = cria(i, pai);
        QWidget* w = c->Widget();
        if (!i.nome.isEmpty()) {
            w->setObjectName(i.nome);
            criados_.insert(i.nome, w);
        }
        if (i.membro.liga && !i.membro.liga(i.membro.endereco, w))
            throw Exception(QStringLiteral("O membro de %1 não é da classe do controle").arg(i.nome));
        posiciona(i, c);
        if (i.marcas & CorMenu)
            c->SetColor(clMenu());
        if (i.marcas & SemTab)
            c->SetTabStop(false);
        if (i.marcas & Cabecalho)
            leiaute_.cabecalho << c;
        if (i.marcas & Oculto)
            c->SetVisible(false);
        if (i.marcas & AlinhaFilhos)
            alinhar_ << c;
    }

    Leiaute resultado()
    {
        for (TControl* c : alinhar_)
            c->AlignControls();
        for (TToolBar* b : barras_)
            b->Arrange();
        return leiaute_;
    }

private:
    QWidget* procura(const QString& nome) const
    {
        if (nome.isEmpty())
            return form_;
        if (QWidget* w = criados_.value(nome))
            return w;
        if (auto* w = form_->findChild<QWidget*>(nome))
            return w;
        throw Exception(QStringLiteral("Controle pai %1 não encontrado").arg(nome));
    }

    template <class T>
    static T* como(QWidget* w, const QString& nome)
    {
        auto* t = dynamic_cast<T*>(w);
        if (!t)
            throw Exception(QStringLiteral("%1 não é do tipo esperado").arg(nome));
        return t;
    }

    TControl* cria(const ItemLeiaute& i, QWidget* pai)
    {
        switch (i.peca) {
        case Peca::Painel: {
            auto* p = new TPanel(pai);
            p->SetBevelOuter(bvNone);
            return p;
        }
        case Peca::Caixa: {
            auto* g = new TGroupBox(pai);
            g->SetCaption(i.texto);
            return g;
        }
        case Peca::Rotulo: {
            auto* l = new TLabel(pai);
            l->SetCaption(i.texto);
            return l;
        }
        case Peca::Botao:
        case Peca::BotaoBarra: {
            auto* b = new TSpeedButton(pai);
            b->SetCaption(i.texto);
            if (!i.dica.isEmpty())
                b->SetHint(i.dica);
            return b;
        }
        case Peca::Edit: {
            auto* e = new TEdit(pai);
            if (!i.texto.isEmpty())
                e->setPlaceholderText(i.texto);
            return e;
        }
        case Peca::Combo:
            return new TComboBox(pai);
        case Peca::Paginas:
            return new TPageControl(pai);
        case Peca::Aba: {
            auto* t = new TTabSheet(como<TPageControl>(pai, i.pai));
            t->SetCaption(i.texto);
            return t;
        }
        default:
            return criaLigado(i, pai);
        }
    }

    // The data-aware kinds and the grid.
    TControl* criaLigado(const ItemLeiaute& i, QWidget* pai)
    {
        const QString campo = i.campo ? QString::fromUtf8(i.campo) : QString();
        switch (i.peca) {
        case Peca::DBEdit: {
            auto* e = new TDBEdit(pai);
            e->SetDataField(campo);
            if (i.marcas & SomenteLeitura)
                e->SetReadOnly(true);
            return e;
        }
        case Peca::DBData: {
            auto* e = new TDBDateEdit(pai);
            e->SetDataField(campo);
            return e;
        }
        case Peca::DBTexto: {
            auto* t = new TDBText(pai);
            if (i.fonte)
                t->SetDataSource(i.fonte);
            t->SetDataField(campo);
            return t;
        }
        case Peca::DBMemo: {
            auto* m = new TDBMemo(pai);
            m->SetDataField(campo);
            return m;
        }
        case Peca::DBCombo: {
            auto* c = new TDBComboBox(pai);
            c->SetDataField(campo);
            c->SetItems(i.itens);
            return c;
        }
        case Peca::DBCheck: {
            auto* c = new TDBCheckBox(pai);
            c->SetCaption(i.texto);
            c->SetDataField(campo);
            c->SetValueChecked(i.itens.value(0));
            c->SetValueUnchecked(i.itens.value(1));
            return c;
        }
        case Peca::DBRadio: {
            auto* r = new TcxDBRadioGroup(pai);
            r->SetItems(i.itens);
            r->SetValues(i.valores);
            r->SetColumns(i.colunasRadio);
            r->SetDataField(campo);
            return r;
        }
        case Peca::Grade:
            return criaGrade(i, pai);
        default:
            throw Exception(QStringLiteral("Tipo de controle desconhecido em %1").arg(i.nome));
        }
    }

    TControl* criaGrade(const ItemLeiaute& i, QWidget* pai)
    {
        auto* view = new TcxGridDBTableView(form_, i.visao);
        for (const ColunaGrade& c : i.colunas) {
            TcxGridColumn* col = view->CreateColumn(i.visao + QString::fromUtf8(c.campo));
            col->SetFieldName(QString::fromUtf8(c.campo));
            col->SetCaption(c.titulo);
            col->SetWidth(c.largura);
            if (c.somaRodape)
                col->SetFooterSummary(skSum, QString::fromUtf8(c.somaRodape));
        }
        view->DataController()->SetDataSource(i.fonte);
        if (i.membroVisao.liga && !i.membroVisao.liga(i.membroVisao.endereco, view))
            throw Exception(QStringLiteral("O membro de %1 não é da classe da visão").arg(i.visao));
        auto* grid = new TcxGrid(pai);
        grid->SetView(view);
        return grid;
    }

    void posiciona(const ItemLeiaute& i, TControl* c)
    {
        if (i.peca == Peca::BotaoBarra) {
            auto* barra = como<TToolBar>(c->Widget()->parentWidget(), i.pai);
            barra->Place(c);
            c->SetWidth(i.w);
            if (!barras_.contains(barra))
                barras_ << barra;
            return;
        }
        if (i.alinha != alNone)
            c->SetAlign(i.alinha);
        switch (i.alinha) {
        case alTop:
        case alBottom:
            if (i.h > 0)
                c->SetHeight(i.h);
            break;
        case alLeft:
        case alRight:
            if (i.w > 0)
                c->SetWidth(i.w);
            break;
        case alClient:
            break;
        case alNone:
            if (i.w > 0)
                c->SetBounds(i.x, i.y, i.w, i.h > 0 ? i.h : alturaPadrao(i.peca));
            else if (i.h > 0)
                c->SetHeight(i.h);
            break;
        }
    }

    // The height a row of each kind has when it gives none: captions 18, edits and buttons 24.
    static int alturaPadrao(Peca p)
    {
        switch (p) {
        case Peca::Rotulo:
        case Peca::DBTexto:
            return 18;
        case Peca::DBCheck:
            return 20;
        default:
            return 24;
        }
    }

    QWidget* form_;
    QHash<QString, QWidget*> criados_;
    QList<TToolBar*> barras_;
    QList<TControl*> alinhar_;
    Leiaute leiaute_;
};

} // namespace

Leiaute MontaLeiaute(QWidget* form, const std::vector<ItemLeiaute>& itens)
{
    Construtor c(form);
    for (const ItemLeiaute& i : itens)
        c.monta(i);
    return c.resultado();
}

void MontaMenu(QWidget* form, TPopupMenu* menu, const std::vector<ItemMenuBotao>& itens)
{
    for (const ItemMenuBotao& i : itens) {
        TMenuItem* m = menu->Add(i.nome, i.texto);
        if (i.membro)
            *i.membro = m;
        if (i.botao.isEmpty())
            continue;
        auto* botao = dynamic_cast<TSpeedButton*>(form->findChild<QWidget*>(i.botao));
        if (!botao)
            throw Exception(QStringLiteral("Botão %1 do menu não encontrado").arg(i.botao));
        m->OnClick = [botao](QObject*) { botao->Click(); };
        m->SetLinkedControl(botao);
    }
}

} // namespace korvel::framework
