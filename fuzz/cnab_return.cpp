// A collection return file from outside, read by the bank its header names.
#include "boleto/U_Cobranca.h"
#include "boleto/beBancoClasse.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static const QString file = [] {
        RegistrarClassesBanco();
        return QDir::temp().filePath(QStringLiteral("korvel-fuzz-retorno-%1.ret").arg(getpid()));
    }();
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    fuzz::Expected([&] {
        TbeCobranca cob;
        cob.NomeArquivo = file;
        if (cob.LerRetorno())
            cob.GerarRelatorio();
    });
    return 0;
}
