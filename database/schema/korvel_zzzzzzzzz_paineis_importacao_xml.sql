-- Loaded after the purchase orders and the XML import tables: the purchase processes an order
-- comes from, shown when an order is picked for an import, and the export folder of the fiscal
-- parameters, under which stored supplier XMLs are written.
CREATE TABLE KORVEL_MAT.PROCESSO_COMPRA (
  ANO_PROCESSO     NUMBER(4) NOT NULL,
  NUMERO_PROCESSO  NUMBER(12) NOT NULL,
  DESCRICAO        VARCHAR2(100),
  CONSTRAINT PK_PROCESSO_COMPRA PRIMARY KEY (ANO_PROCESSO, NUMERO_PROCESSO)
);

CREATE TABLE KORVEL_FIS.PARAMETRO_LIVROS (
  CODIGO_EMPRESA  NUMBER(4) NOT NULL,
  CAMINHO_BASE    VARCHAR2(400),
  CONSTRAINT PK_PARAMETRO_LIVROS PRIMARY KEY (CODIGO_EMPRESA)
);
