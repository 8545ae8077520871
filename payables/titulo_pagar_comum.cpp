#include "payables/titulo_pagar_comum.h"

#include "framework/core/U_Datamodule_Library.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"


namespace korvel::payables::comum {

TQuery* consultaDoForm(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().Add(sql);
    return q;
}

QString usuarioBanco()
{
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    return usuario;
}

std::unique_ptr<TQuery> abreConsulta(const QStringList& linhas, const Valores& valores)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& l : linhas)
        q->SQL().Add(l);
    for (const auto& [nome, valor] : valores)
        q->ParamByName(nome)->SetValue(valor);
    q->Open();
    return q;
}

void executa(const QStringList& linhas, const Valores& valores)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& l : linhas)
        q.SQL().Add(l);
    for (const auto& [nome, valor] : valores)
        q.ParamByName(nome)->SetValue(valor);
    q.ExecSQL();
}

void executaAParte(const std::vector<std::pair<QStringList, Valores>>& comandos)
{
    TDatabase* modulo = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    if (!modulo)
        throw Exception(QStringLiteral("Não foi possível conectar ao banco de dados."));
    TDatabase conexao;
    conexao.SetDatabaseName(QStringLiteral("Data_Base_Avulsa"));
    conexao.SetLoginPrompt(false);
    conexao.SetParams(modulo->Params());
    conexao.OpenBeside(*modulo);
    try {
        U_Datamodule_Library::SetRole(conexao.DatabaseName());
        for (const auto& [linhas, valores] : comandos) {
            TQuery q;
            q.SetDatabaseName(conexao.DatabaseName());
            for (const QString& l : linhas)
                q.SQL().Add(l);
            for (const auto& [nome, valor] : valores)
                q.ParamByName(nome)->SetValue(valor);
            q.ExecSQL();
        }
        conexao.Commit();
    } catch (...) {
        if (conexao.InTransaction())
            conexao.Rollback();
        conexao.Close();
        throw;
    }
    conexao.Close();
}

Variant configuracao(const QString& chave)
{
    Variant v;
    U_Rotinas_BD::BuscaConfiguracao(chave, v);
    return v;
}

bool configuracaoIgual(const QString& chave, qint64 numero)
{
    const Variant v = configuracao(chave);
    return !v.IsNull() && v.AsInteger() == numero;
}

bool emEdicao(const TDataSet* ds) { return ds && (ds->State() == dsEdit || ds->State() == dsInsert); }

int inteiro(const Variant& v) { return v.IsNull() ? 0 : int(v.AsInteger()); }

void recusa(const QString& mensagem, int tipoDialogo)
{
    ui::MessageDlg(mensagem, ui::TMsgDlgType(tipoDialogo), {ui::mbOK});
    Abort();
}

double truncaDecimal(double valor, int casas)
{
    // On the decimal text of the amount (ten places drop the binary noise): 0.29 times 100 is
    // 28.999... in binary, while the amount typed is 0.29 and stays 0.29.
    QString texto = QString::number(valor, 'f', 10);
    const int ponto = texto.indexOf(QLatin1Char('.'));
    if (ponto >= 0)
        texto = texto.left(casas > 0 ? ponto + 1 + casas : ponto);
    return texto.toDouble();
}

void habilitaCor(ui::TControl* c, bool on)
{
    c->SetEnabled(on);
    c->SetColor(on ? ui::clWindow() : ui::clBtnFace());
}

ui::TLabel* rotulo(QWidget* pai, const QString& texto, int x, int y, int w)
{
    auto* l = new ui::TLabel(pai);
    l->SetCaption(texto);
    l->SetBounds(x, y + 3, w, 16);
    return l;
}

void gravaSemTransacao(TQuery* q)
{
    try {
        q->Post();
        q->ApplyUpdates();
        q->CommitUpdates();
    } catch (...) {
        if (q->State() == dsBrowse)
            q->Edit();
        throw;
    }
}

} // namespace korvel::payables::comum
