#pragma once
// Shared by the collection-file tests: registered banks, a folder per test, titles of the three
// banks with files, and reading a written file back record by record.
#include "boleto/U_Cobranca.h"
#include "boleto/beBancoClasse.h"
#include "tests/boleto_cnab/cnab_titulos.h"
#include "tests/boleto/qstring_print.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <functional>

namespace cnabtest {

using namespace korvel;

// The message of the exception the call raises, or "(nothing raised)".
inline QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

// Positions de..ate (1-based) of a record.
inline QString Pos(const QString& registro, int de, int ate) { return registro.mid(de - 1, ate - de + 1); }

inline QByteArray Bytes(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The records of a written file; fails the test unless every record ends with CR LF.
inline QStringList Registros(const QString& arquivo)
{
    const QByteArray b = Bytes(arquivo);
    EXPECT_TRUE(b.endsWith("\r\n")) << arquivo.toStdString();
    QStringList r = QString::fromLatin1(b).split(QStringLiteral("\r\n"));
    r.removeLast();
    for (const QString& l : r)
        EXPECT_FALSE(l.contains(QLatin1Char('\r')) || l.contains(QLatin1Char('\n')));
    return r;
}

inline void Gravar(const QString& arquivo, const QStringList& linhas, const char* fim = "\r\n")
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& l : linhas)
        f.write(l.toLatin1() + fim);
}

// The lines of a fixture return, decoded as the collection decodes them.
inline QStringList Fixture(const QString& nome)
{
    return U_Cobranca::LerLinhas(Bytes(test::fixturePath(QStringLiteral("cnab/") + nome)));
}

inline QString Trocar(QString registro, int de, const QString& texto)
{
    registro.replace(de - 1, texto.size(), texto);
    return registro;
}

class CnabTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegistrarClassesBanco(); }
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        pasta = test::freshTempDir(QString::fromLatin1(info->name()));
    }
    void TearDown() override { QDir(pasta).removeRecursively(); }

    QString Arquivo(const QString& nome) const { return QDir(pasta).filePath(nome); }

    // The lines written as a return file of the test's folder and read from the file, as a clerk's is.
    bool LerDoArquivo(TbeCobranca& cob, const QStringList& linhas)
    {
        cob.NomeArquivo = Arquivo("retorno.ret");
        Gravar(cob.NomeArquivo, linhas);
        return cob.LerRetorno();
    }

    // A collection of n titles of the bank, dated 14/03/2025 10:15:30, file number 321.
    void Preencher(TbeCobranca& cob, const QString& banco, int n, const QString& nomeArquivo = "remessa.rem")
    {
        cob.NomeArquivo = Arquivo(nomeArquivo);
        cob.NumeroArquivo = 321;
        cob.DataArquivo = EncodeDate(2025, 3, 14) + EncodeTime(10, 15, 30);
        for (int i = 0; i < n; ++i) {
            TbeTitulo t;
            PreencherTitulo(t, banco, i);
            cob.Titulos().Add(t);
        }
    }

    QString pasta;
};

} // namespace cnabtest
