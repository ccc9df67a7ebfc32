-- Reference database: municipalities, provinces, regions, foreign states,
-- the ICD-9-CM catalogue and the INPS nosological codes.
-- Regions and provinces keep their ISTAT number as key, so rebuilt archives agree.

CREATE TABLE "Regioni" (
  "IDRegione" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Regione" VARCHAR(50),
  "CodiceISTAT" VARCHAR(2)
);

CREATE TABLE "Provincie" (
  "IdProvincia" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Provincia" VARCHAR(50),
  "SiglaProvincia" VARCHAR(2),
  "IdRegione" INTEGER NOT NULL DEFAULT 0,
  "CodiceISTAT" VARCHAR(3)
);
CREATE INDEX "Provincie_IdRegione" ON "Provincie" ("IdRegione");

-- Descrizione is the name as ISTAT writes it; CodiceCF the cadastral code of tax codes.
-- The demographics may add municipalities (IDProvincia 0 when no province is chosen).
CREATE TABLE "Comuni" (
  "IDComune" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(100),
  "IDProvincia" INTEGER NOT NULL DEFAULT 0,
  "CodiceCF" VARCHAR(4),
  "CodiceISTAT" VARCHAR(6)
);
CREATE INDEX "Comuni_Descrizione" ON "Comuni" ("Descrizione");
CREATE INDEX "Comuni_CodiceCF" ON "Comuni" ("CodiceCF");
CREATE INDEX "Comuni_IDProvincia" ON "Comuni" ("IDProvincia");

-- Municipalities that no longer exist, kept only to read the birthplace of old tax codes.
CREATE TABLE "ComuniCessati" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "CodiceCF" VARCHAR(4),
  "Descrizione" VARCHAR(100),
  "SiglaProvincia" VARCHAR(2),
  "DataIstituzione" VARCHAR(10),
  "DataCessazione" VARCHAR(10)
);
CREATE INDEX "ComuniCessati_CodiceCF" ON "ComuniCessati" ("CodiceCF");

-- Foreign states with the cadastral Z code used in tax codes of people born abroad.
-- Cessato marks states that no longer exist (kept to read old tax codes).
CREATE TABLE "Stati" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(100),
  "CodiceCF" VARCHAR(4),
  "CodiceISTAT" VARCHAR(3),
  "ISO2" VARCHAR(2),
  "ISO3" VARCHAR(3),
  "Cessato" BOOLEAN NOT NULL DEFAULT 0,
  "DataCessazione" VARCHAR(10)
);
CREATE INDEX "Stati_Descrizione" ON "Stati" ("Descrizione");
CREATE INDEX "Stati_CodiceCF" ON "Stati" ("CodiceCF");

-- ICD-9-CM catalogue. The tree is given by ancestor keys: Liv1 chapter, Liv2 category,
-- Liv3 sub-category (0 where the row itself is at that level or above).
-- Some official descriptions run to 642 characters: the width keeps them whole.
CREATE TABLE "PatologieCIM" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Cod_CIM" VARCHAR(50),
  "Descrizione" VARCHAR(1000),
  "Note" TEXT,
  "Liv1" INTEGER NOT NULL DEFAULT 0,
  "Liv2" INTEGER NOT NULL DEFAULT 0,
  "Liv3" INTEGER NOT NULL DEFAULT 0,
  "HaFigli" BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX "PatologieCIM_Livelli" ON "PatologieCIM" ("Liv1", "Liv2", "Liv3");
CREATE INDEX "PatologieCIM_Cod_CIM" ON "PatologieCIM" ("Cod_CIM");

-- Nosological codes of the INPS sickness certificate (a valid code has four characters).
-- No open source lists them: the table ships empty.
CREATE TABLE "Codici Nosologici" (
  "IDCodiceNosologico" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Codice" VARCHAR(4),
  "Patologia" VARCHAR(255)
);
CREATE INDEX "Codici Nosologici_Codice" ON "Codici Nosologici" ("Codice");
