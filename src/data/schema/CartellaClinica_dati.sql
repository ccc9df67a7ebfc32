-- Fixed rows of the clinical database.

-- Branches of the services: 0 (laboratory) and 99 (all branches, it sorts last)
-- have meanings the program relies on; the others are the national outpatient
-- branches as starting values of the installation (the laboratory keeps 0).
INSERT INTO "Branche" ("CodiceBrancaSiss", "Descrizione") VALUES
  (0, 'Laboratorio analisi'),
  (1, 'Anestesia'),
  (2, 'Cardiologia'),
  (3, 'Chirurgia generale'),
  (4, 'Chirurgia plastica'),
  (5, 'Chirurgia vascolare - Angiologia'),
  (6, 'Dermosifilopatia'),
  (7, 'Medicina nucleare'),
  (8, 'Radiologia diagnostica'),
  (9, 'Endocrinologia'),
  (10, 'Gastroenterologia - Endoscopia digestiva'),
  (12, 'Medicina fisica e riabilitazione'),
  (13, 'Nefrologia'),
  (14, 'Neurochirurgia'),
  (15, 'Neurologia'),
  (16, 'Oculistica'),
  (17, 'Odontostomatologia - Chirurgia maxillo facciale'),
  (18, 'Oncologia'),
  (19, 'Ortopedia e traumatologia'),
  (20, 'Ostetricia e ginecologia'),
  (21, 'Otorinolaringoiatria'),
  (22, 'Pneumologia'),
  (23, 'Psichiatria'),
  (24, 'Radioterapia'),
  (25, 'Urologia'),
  (26, 'Altre prestazioni'),
  (99, 'Tutte le branche');
