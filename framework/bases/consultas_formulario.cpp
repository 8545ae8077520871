// The short-lived queries, the search forms with bound values and the small field helpers that
// the forms of every area share.
#include "framework/bases/consultas_formulario.h"

#include "framework/bases/U_PesquisaGlobal.h"
#include "framework/bases/U_PesquisaGlobal2.h"
#include "framework/bases/U_PesquisaGlobal5.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/erro_interno.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"

namespace korvel::framework::consultas {

using namespace korvel::ui;

std::unique_ptr<TQuery> consulta(const QStringList& linhas, const Valores& valores)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    // The whole text at once: its parameters are read once, not again for every line added.
    q->SQL().SetLines(linhas);
    for (const auto& [nome, valor] : valores)
        q->ParamByName(nome)->SetValue(valor);
    return q;
}

ConsultasMantidas::ConsultasMantidas() = default;
ConsultasMantidas::~ConsultasMantidas() = default;

TQuery* ConsultasMantidas::abre(const QStringList& linhas, const Valores& valores)
{
    TQuery* q = prepara(linhas, valores);
    q->Open();
    return q;
}

void ConsultasMantidas::libera() { consultas_.clear(); }

size_t ConsultasMantidas::Assinatura::operator()(const QStringList& linhas) const noexcept
{
    size_t h = size_t(linhas.size());
    for (const QString& l : linhas) {
        const qsizetype n = l.size();
        h = h * 1000003u ^ size_t(n);
        if (n > 0)
            h = h * 1000003u ^ (size_t(l[0].unicode()) << 32 | size_t(l[n / 2].unicode()) << 16 | l[n - 1].unicode());
    }
    return h;
}

TQuery* ConsultasMantidas::prepara(const QStringList& linhas, const Valores& valores)
{
    Mantida& m = consultas_[linhas];
    std::shared_ptr<TQuery>& q = m.consulta;
    if (!q) {
        q = std::make_shared<TQuery>();
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetLines(linhas);
    } else {
        q->Close();
    }
    const TParams& lista = q->Params();
    if (m.revisao != lista.Revision()) {
        m.parametros.clear();
        m.revisao = lista.Revision();
    }
    // Each value is bound as it would be on a new query: its type is its own, not the one the
    // previous value of the parameter gave it (a quantity of 2,5 after one of 10 stays 2,5).
    for (size_t i = 0; i < valores.size(); ++i) {
        const auto& [nome, valor] = valores[i];
        if (i >= m.parametros.size())
            m.parametros.emplace_back(nome, lista.ParamByName(nome));
        else if (m.parametros[i].first != nome)
            m.parametros[i] = {nome, lista.ParamByName(nome)};
        TParam* p = m.parametros[i].second;
        p->SetDataType(ftUnknown);
        p->SetValue(valor);
    }
    return q.get();
}

TQuery* ConsultasMantidas::abreFixa(const QStringList& linhas, const Valores& valores)
{
    if (!refresco_)
        return abre(linhas, valores);
    // The same values are the same names with values of the same type and equal: 1 and '1'
    // are different lookups.
    auto mesmos = [&valores](const Valores& outros) {
        if (outros.size() != valores.size())
            return false;
        for (size_t i = 0; i < valores.size(); ++i)
            if (outros[i].first != valores[i].first || outros[i].second.type() != valores[i].second.type()
                || !(outros[i].second == valores[i].second))
                return false;
        return true;
    };
    std::vector<Fixa>& lidas = fixas_[linhas.size() == 1 ? linhas.front() : linhas.join(QLatin1Char('\n'))];
    for (Fixa& f : lidas)
        if (mesmos(f.valores)) {
            f.consulta->First();
            return f.consulta.get();
        }
    auto q = std::make_shared<TQuery>();
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetLines(linhas);
    for (const auto& [nome, valor] : valores)
        q->ParamByName(nome)->SetValue(valor);
    q->Open();
    lidas.push_back({valores, q});
    return q.get();
}

void ConsultasMantidas::iniciaRefresco()
{
    fixas_.clear();
    refresco_ = true;
}

void ConsultasMantidas::terminaRefresco()
{
    refresco_ = false;
    fixas_.clear();
}

std::unique_ptr<TQuery> abre(const QStringList& linhas, const Valores& valores)
{
    auto q = consulta(linhas, valores);
    q->Open();
    return q;
}

TField* campo(TDataSet* ds, const char* nome) { return ds->FieldByName(QString::fromLatin1(nome)); }

TField* campoLiteral(TDataSet* ds, const char* nome)
{
    if (!ds)
        return nullptr;
    // A field list's revision is never given to another list, and its fields live as long as it
    // stays current: a pointer found under it is the field the name finds.
    static QHash<std::pair<quint64, const char*>, TField*> achados;
    const std::pair<quint64, const char*> chave{ds->FieldsRevision(), nome};
    if (const auto it = achados.constFind(chave); it != achados.cend())
        return it.value();
    TField* f = ds->FindField(QString::fromLatin1(nome));
    if (f) {
        if (achados.size() >= 4096)
            achados.clear();
        achados.insert(chave, f);
    }
    return f;
}

void passoNaoFornecido() { ErroInterno(QStringLiteral("um passo do formulário não foi fornecido")); }

bool emEdicao(TDataSet* ds) { return ds->State() == dsEdit || ds->State() == dsInsert; }

void cor(TControl* c, bool editavel) { c->SetColor(editavel ? clWindow() : clMenu()); }

void habilita(TControl* c, bool on)
{
    c->SetEnabled(on);
    cor(c, on);
}

int inteiro(const Variant& v) { return v.IsNull() ? 0 : int(v.AsInteger()); }
int inteiro(TField* f) { return !f || f->IsNull() ? 0 : int(f->AsInteger()); }

void poe(TField* f, const Variant& v)
{
    const Variant atual = f->Value();
    if (atual.IsNull() && v.IsNull())
        return;
    if (!atual.IsNull() && !v.IsNull() && atual == v && f->AsString() == v.AsString())
        return;
    f->SetValue(v);
}

void limpa(TField* f)
{
    if (!f->IsNull()) {
        f->Clear();
    }
}

Variant configuracao(const char* chave)
{
    Variant v;
    U_Rotinas_BD::BuscaConfiguracao(QString::fromLatin1(chave), v);
    return v;
}

namespace {
// The search forms keep a parameter's value when their statement is rewritten with the same
// name: the values are bound on a statement naming them before the form assembles its own.
void vinculaValores(TQuery* q, const Valores& valores)
{
    if (valores.empty())
        return;
    QString nomes;
    for (const auto& v : valores)
        nomes += (nomes.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1Char(':') + v.first;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT ") + nomes + QStringLiteral(" FROM DUAL"));
    for (const auto& [nome, valor] : valores)
        q->ParamByName(nome)->SetValue(valor);
}
} // namespace

Variant pesquisaGlobal(const QStringList& sql, int coluna, bool palavra, const Valores& valores)
{
    framework::TF_PesquisaGlobal* p = framework::F_PesquisaGlobal;
    p->Query->Close();
    p->Query->SQL().Clear();
    for (const QString& l : sql)
        p->Query->SQL().Add(l);
    for (const auto& [nome, valor] : valores)
        p->Query->ParamByName(nome)->SetValue(valor);
    p->ResultField = coluna;
    p->WordSearch = palavra;
    Variant r;
    p->Open(r);
    return r;
}

Variant pesquisaGlobal5(const QString& sql, int coluna, const Variant& operador, const Variant& campo, const Valores& valores)
{
    framework::TF_PesquisaGlobal5* p = framework::F_PesquisaGlobal5;
    vinculaValores(p->Query, valores);
    Variant r;
    p->Open(sql, coluna, r, QString(), framework::pgWordSearch, operador, campo);
    return r;
}

Variant pesquisaGlobal2(const QString& sql, int coluna, const Variant& operador, const Variant& campo, const Valores& valores)
{
    framework::TF_PesquisaGlobal2* p = framework::F_PesquisaGlobal2;
    vinculaValores(p->Query, valores);
    Variant r;
    p->Open(sql, coluna, r, framework::pgWordSearch, operador, campo);
    return r;
}

} // namespace korvel::framework::consultas
