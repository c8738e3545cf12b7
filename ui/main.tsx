import "./styles/global.css";
import { mountApp } from "./mount";

mountApp(document);
