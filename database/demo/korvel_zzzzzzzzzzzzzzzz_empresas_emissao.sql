-- How the companies issue their NF-e. The head office writes the emitter's import text of its own
-- entries (text emitter); its folder is the host's to give, beside the database the host made
-- the demo in. Rio Verde keeps the web emitter. Barretos and the two plants issue none.
UPDATE KORVEL_VEN.PARAMETROS SET TIPO_EMISSOR = 2, PASTA_DESTINO_NFE = NULL WHERE CODIGO_EMPRESA = 1;

-- The packaging maker of the first own entry is a client as well: the entry's form names its
-- client, which the pre-print dialog asks for.
INSERT INTO KORVEL_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF, CONSUMIDOR_FINAL)
  VALUES (9701, 9701, 'Metalúrgica Goiana de Embalagens Ltda', '11222333000181', 'GO', 0);
UPDATE KORVEL_MAT.NOTA_ENTRADA SET CODIGO_CLIENTE = 9701 WHERE SEQUENCIAL_NOTA_ENTRADA = 9701;
