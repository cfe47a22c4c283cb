<!DOCTYPE html>
<html lang="es">
<head>
<meta charset="utf-8">
<title>Los 40 Principales Argentina</title>
<style>
  body { margin: 0; font-family: sans-serif; background: #111; color: #eee; }
  header { display: flex; align-items: center; gap: 16px; padding: 16px 24px; background: #000; }
  header img { width: 80px; height: 80px; }
  h1 { margin: 0; font-size: 22px; }
  p { margin: 4px 0 0; color: #bbb; }
  main { padding: 24px; }
  audio { width: 100%; max-width: 560px; }
</style>
</head>
<body>
<header>
  <img src="/_players/prisa_radio/los40.jpg" alt="Los 40 Principales">
  <div>
    <h1>Los 40 Principales Argentina</h1>
    <p>Reproductor en vivo: pulsa el botón de reproducir para escuchar la radio.</p>
  </div>
</header>
<main>
  <audio id="reproductor" controls preload="none" src="/web/los40.mp3">
    Tu navegador no puede reproducir audio.
  </audio>
</main>
</body>
</html>
