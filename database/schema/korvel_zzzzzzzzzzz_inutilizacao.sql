-- Number ranges disabled at the tax authority through the outside e-document manager: NF-e and
-- NFS-e ranges of a company, CT-e ranges of an issuing carrier; one row per range, with the
-- protocol the manager returned.

CREATE TABLE KORVEL_MAT.INUTILIZACAO_NFE (
  ID_INUTILIZACAO_NFE  NUMBER(12) NOT NULL,
  SERIE                VARCHAR2(5),
  NUMERO_INICIAL       NUMBER(10),
  NUMERO_FINAL         NUMBER(10),
  DATA_CRIACAO         DATE,
  USUARIO_CRIACAO      VARCHAR2(30),
  MOTIVO               VARCHAR2(255),
  CODIGO_EMPRESA       NUMBER(4),
  NUMERO_PROTOCOLO     VARCHAR2(30),
  INDICADOR_OPERACAO   NUMBER(1),
  CONSTRAINT PK_INUTILIZACAO_NFE PRIMARY KEY (ID_INUTILIZACAO_NFE)
);
CREATE SEQUENCE KORVEL_MAT.SQ_INUTILIZACAO_NFE START WITH 1000 INCREMENT BY 1 NOCACHE;

CREATE TABLE KORVEL_FIS.CTE_INUTILIZACAO (
  ID_CTE_INUTILIZACAO  NUMBER(12) NOT NULL,
  SERIE                VARCHAR2(5),
  NUMERO_INICIAL       NUMBER(10),
  NUMERO_FINAL         NUMBER(10),
  DATA_CRIACAO         DATE,
  USUARIO_CRIACAO      VARCHAR2(30),
  MOTIVO               VARCHAR2(255),
  CODIGO_EMPRESA       NUMBER(4),
  NUMERO_PROTOCOLO     VARCHAR2(30),
  ID_ENTIDADE_EMIT     NUMBER(10),
  CONSTRAINT PK_CTE_INUTILIZACAO PRIMARY KEY (ID_CTE_INUTILIZACAO)
);
CREATE SEQUENCE KORVEL_FIS.SQ_CTE_INUTILIZACAO START WITH 1000 INCREMENT BY 1 NOCACHE;

-- The series the company's NFS-e are issued in.
ALTER TABLE KORVEL_VEN.PARAMETROS ADD (SERIE_NFSE VARCHAR2(5));

-- One view of the issued documents for the manager's desk and for the import text file: the
-- text file's generated rows, and every other issued document of a company with its issuer's
-- tax number; each with whether the desk shows it.
CREATE OR REPLACE VIEW KORVEL_NFE.VW_NFE2 AS
  SELECT X.*, NVL(N.VISUALIZAR, 1) VISUALIZAR
    FROM KORVEL_NFE.NFE2 X LEFT JOIN KORVEL_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = X.ID_NOTA
  UNION ALL
  SELECT N.ID_NOTA_FISCAL,
         NULL,
         NULL,
         NULL,
         NULL,
         (SELECT KORVEL.SO_NUMERO(E.CGC) FROM KORVEL_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = N.CODIGO_EMPRESA),
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NULL,
         NVL(N.VISUALIZAR, 1)
    FROM KORVEL_NFE.NOTA_FISCAL N
   WHERE EXISTS (SELECT 1 FROM KORVEL_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = N.CODIGO_EMPRESA)
     AND NOT EXISTS (SELECT 1 FROM KORVEL_NFE.NFE2 X WHERE X.ID_NOTA = N.ID_NOTA_FISCAL);

-- What the EPEC contingency list shows of an issued document: its model and the date the goods
-- left or entered.
ALTER TABLE KORVEL_NFE.NOTA_FISCAL ADD (
  ID_MODELO_DOCUMENTO_EFD  NUMBER(10),
  DATA_SAIDA_ENTRADA       DATE
);
