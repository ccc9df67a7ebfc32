-- Drug database, loaded from the drug-data supplier's record files. The keys are
-- the supplier's codes, so none is numbered by the database; prices are in
-- ten-thousandths of a euro. No table here refers to another with a foreign key:
-- the supplier's files arrive in any order and refer to rows that may come later.

-- One row per product (pack), on the market or withdrawn.
CREATE TABLE "Farmaci" (
  "CodiceProdotto" INTEGER NOT NULL PRIMARY KEY,
  "Descrizione" VARCHAR(100),
  "TipoFarmaco" VARCHAR(1),
  "InCommercio" VARCHAR(1),
  "TipoRicetta" VARCHAR(2),
  "Prezzo" BIGINT,
  "PrezzodiRimborsoMax" BIGINT,
  "Classe" VARCHAR(2),
  "ATCGMP" VARCHAR(7),
  "PrincipioAttivo" INTEGER,
  "DittaProduttrice" VARCHAR(4),
  "NotePrescrizione" VARCHAR(3),
  "RegimeSSN" VARCHAR(2),
  "Prescrivibilita" VARCHAR(2),
  "ObbligatorietaProdotto" VARCHAR(2),
  "TipoProdotto" VARCHAR(2),
  "Forma" VARCHAR(2),
  "TemperaturaConservazione" VARCHAR(2),
  "CaratteristicaProdotto" VARCHAR(2),
  "Contenitore" VARCHAR(2),
  "TabellaStupefacenti" VARCHAR(2),
  "Particolare" VARCHAR(50),
  "DataRitiroProdotto" DATE,
  "MotivoRitiroProdotto" VARCHAR(2),
  "ProdottoSostituitoDa" INTEGER,
  "SostituisceProdotto" INTEGER,
  -- The name without case and accents (Connessione::Piega), written with the row: the
  -- search while typing reads it through its plain index.
  "DescrizionePiegata" VARCHAR(100)
);
CREATE INDEX "Farmaci_Descrizione" ON "Farmaci"("Descrizione");
CREATE INDEX "Farmaci_DescrizionePiegata" ON "Farmaci"("DescrizionePiegata");
CREATE INDEX "Farmaci_PrincipioAttivo" ON "Farmaci"("PrincipioAttivo");
CREATE INDEX "Farmaci_ATCGMP" ON "Farmaci"("ATCGMP");
CREATE INDEX "Farmaci_DittaProduttrice" ON "Farmaci"("DittaProduttrice");

CREATE TABLE "Principi Attivi" (
  "Codice" INTEGER NOT NULL PRIMARY KEY,
  "Descrizione" VARCHAR(200)
);
CREATE INDEX "Principi Attivi_Descrizione" ON "Principi Attivi"("Descrizione");

-- Names are wider than the supplier's 30 characters: the open-data catalogue of a new
-- archive (AIFA's lists) writes them in full.
-- Manufacturers; the code is text. The columns after the name are those the
-- supplier's company records carry.
CREATE TABLE "Ditte Produttrici" (
  "CodiceDitta" VARCHAR(6) NOT NULL PRIMARY KEY,
  "RagioneSociale" VARCHAR(100),
  "IndirizzoWeb" VARCHAR(50),
  "TipoIndirizzo" VARCHAR(25),
  "Indirizzo" VARCHAR(30),
  "CAP" INTEGER,
  "Citta" VARCHAR(25),
  "Provincia" VARCHAR(2),
  "Telefono" VARCHAR(15),
  "Fax" VARCHAR(15),
  "Email" VARCHAR(30)
);
CREATE INDEX "Ditte Produttrici_RagioneSociale" ON "Ditte Produttrici"("RagioneSociale");

-- ATC classes (codes of 1, 3, 4, 5 or 7 characters) and GMP codes; "Intermedio"
-- marks a code that has sub-codes.
CREATE TABLE "ATC GMP" (
  "Codice" VARCHAR(7) NOT NULL PRIMARY KEY,
  "Descrizione" VARCHAR(255),
  "Intermedio" BOOLEAN NOT NULL DEFAULT 0
);

-- Interactions between two active principles, in no particular order.
CREATE TABLE "Interazioni" (
  "IDInterazione" INTEGER PRIMARY KEY AUTOINCREMENT,
  "CodicePrincipio1" INTEGER NOT NULL,
  "CodicePrincipio2" INTEGER NOT NULL,
  "Descrizione" TEXT
);
CREATE INDEX "Interazioni_Coppia" ON "Interazioni"("CodicePrincipio1", "CodicePrincipio2");
CREATE INDEX "Interazioni_CodicePrincipio2" ON "Interazioni"("CodicePrincipio2");

-- The interaction table a new archive starts with, checked while the supplier's is
-- empty: pairs of ATC codes (a whole code, or the beginning of one for a class),
-- in no particular order, with the severity and where the pair comes from. An
-- archive older than it gets it at its first start, so no file must have it.
CREATE TABLE IF NOT EXISTS "Interazioni Iniziali" (
  "IDInterazione" INTEGER PRIMARY KEY AUTOINCREMENT,
  "ATC1" VARCHAR(7) NOT NULL,
  "ATC2" VARCHAR(7) NOT NULL,
  "Gravita" VARCHAR(30) NOT NULL,
  "Descrizione" TEXT NOT NULL,
  "Fonte" VARCHAR(255) NOT NULL
);

-- The supplier's code tables: kind (two digits) and code.
CREATE TABLE "Tabelle" (
  "TipoTabella" VARCHAR(2) NOT NULL,
  "CodiceElemento" VARCHAR(6) NOT NULL,
  "Descrizione" VARCHAR(30),
  "DescrizioneEstesa" VARCHAR(120),
  "Dati" VARCHAR(300),
  "ElementoAttivo" BOOLEAN NOT NULL DEFAULT 0,
  PRIMARY KEY ("TipoTabella", "CodiceElemento")
);

-- Free-text records by kind ("BD", "DD", "DR", "DP", "DA" ...), element and line.
CREATE TABLE "Note Generiche" (
  "TipoArchivio" VARCHAR(2) NOT NULL,
  "CodiceElemento" VARCHAR(13) NOT NULL,
  "NumeroRiga" INTEGER NOT NULL,
  "Testo" VARCHAR(60),
  PRIMARY KEY ("TipoArchivio", "CodiceElemento", "NumeroRiga")
);

-- Package leaflets: product to leaflet, sections, one text line per row.
CREATE TABLE "Monografie Prodotti" (
  "CodiceProdotto" INTEGER NOT NULL PRIMARY KEY,
  "CodiceMonografia" INTEGER
);
CREATE INDEX "Monografie Prodotti_CodiceMonografia" ON "Monografie Prodotti"("CodiceMonografia");

CREATE TABLE "Monografie Sezioni" (
  "CodiceSezione" VARCHAR(1) NOT NULL PRIMARY KEY,
  "Descrizione" VARCHAR(35)
);

CREATE TABLE "Monografie Foglietti" (
  "CodiceMonografia" INTEGER NOT NULL,
  "CodiceSezione" VARCHAR(1) NOT NULL,
  "NumeroLinea" INTEGER NOT NULL,
  "Testo" VARCHAR(70),
  PRIMARY KEY ("CodiceMonografia", "CodiceSezione", "NumeroLinea")
);

-- Composition of a product per active principle.
CREATE TABLE "UnitaCapacitaGrammatura" (
  "CodiceProdotto" INTEGER NOT NULL,
  "PrincipioAttivo" INTEGER NOT NULL,
  "Unita" INTEGER,
  "QuantitaCapacita" REAL,
  "UMCapacita" VARCHAR(5),
  "QuantitaGrammatura" REAL,
  "UMGrammatura" VARCHAR(5),
  "Percentuale" REAL,
  PRIMARY KEY ("CodiceProdotto", "PrincipioAttivo")
);

-- The regions as the drug data codes them (the codes of the doctors' contract region).
CREATE TABLE "Regioni" (
  "IDRegione" INTEGER NOT NULL PRIMARY KEY,
  "Regione" VARCHAR(50)
);

-- One row: the last drug-data update applied.
CREATE TABLE "Versione" (
  "BDF_Data" VARCHAR(50),
  "BDF_Numero" VARCHAR(50),
  "Monografie_Numero" INTEGER,
  "Interazioni_Numero" INTEGER
);
